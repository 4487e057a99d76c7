#include "SourceAssign.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

namespace picturegen {

namespace {

std::vector<std::string> nameWords(const std::string& name) {
    std::string rest = name;
    std::string from;
    for (const std::string& set : sourceSetNames()) {
        if (rest.rfind(set + "-", 0) == 0) {
            rest = rest.substr(set.size() + 1);
            from = set;
            break;
        }
    }
    std::vector<std::string> words;
    std::string word;
    for (const char c : rest + "-") {
        if (c == '-' || c == '_') {
            // Numbers tell drawings and drawn sizes apart ("chair-02", "cat-24-filled"), not
            // things.
            const bool number = !word.empty() && std::all_of(word.begin(), word.end(), [](char d) {
                return std::isdigit(static_cast<unsigned char>(d)) != 0;
            });
            if (!word.empty() && !number) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // These sets file each drawing under its family ("animal-cat", "fruit-banana"): the thing
    // is what follows.
    static const std::set<std::string> kFamilies{"animal",      "food",    "fruit",   "vegetable",
                                                 "vehicle",     "sport",   "drink",   "instrument",
                                                 "kitchenware", "seafood", "building"};
    if (from == "fluent" || from == "streamline-ultimate") {
        while (words.size() > 1 && kFamilies.count(words.front())) {
            words.erase(words.begin());
        }
    }
    return words;
}

// Words that say how a thing is drawn or posed, not what it is.
const std::set<std::string>& styleWords() {
    static const std::set<std::string> kWords{
        "face",     "head",      "with",    "and",        "the",      "of",       "a",
        "in",       "on",        "simple",  "small",      "large",    "big",      "little",
        "medium",   "side",      "view",    "front",      "back",     "top",      "left",
        "right",    "up",        "down",    "open",       "closed",   "full",     "half",
        "black",    "white",     "outline", "silhouette", "man",      "woman",    "person",
        "boy",      "girl",      "sitting", "standing",   "running",  "walking",  "flying",
        "jumping",  "swimming",  "old",     "new",        "happy",    "angry",    "cute",
        "baby",     "emoji",     "facing",  "tilted",     "pointing", "red",      "blue",
        "green",    "yellow",    "brown",   "orange",     "purple",   "pink",     "grey",
        "gray",     "wooden",    "tiny",    "giant",      "heavy",    "light",    "1",
        "2",        "3",         "4",       "5",          "quarter",  "crescent", "glowing",
        "shooting", "sparkling", "first",   "last",       "waxing",   "waning",   "gibbous",
        "dizzy",    "two",       "three",   "double",     "triple",   "mini",     "closed",
        "folded",   "beating",   "growing", "revolving",  "broken",   "seven",    "six",
        "five",     "eight",     "pointed", "done",       "not",      "fill",     "filled",
        "bold",     "solid",     "sharp"};
    return kWords;
}

// How an emoji animal feels: a grinning cat and a weary cat are both the cat.
const std::set<std::string>& moodWords() {
    // These words are not dropped like the style words, since a mood may be all a name has besides
    // "face"; subjectOf weighs them against the other words. Words in both lists, such as "happy"
    // and "sitting", are already gone by the time moods are tested.
    static const std::set<std::string> kWords{
        "grinning", "kissing", "pouting",   "weary",    "crying",   "smiling",
        "laughing", "winking", "sleeping",  "joy",      "angry",    "happy",
        "sad",      "scared",  "surprised", "wry",      "smirking", "screaming",
        "pleading", "pensive", "dizzy",     "sniffing", "jumping",  "sitting",
        "cool",     "excited", "confused",  "frown",    "neutral",  "silly",
        "sick",     "wink",    "tongue",    "kiss",     "lol",      "dead"};
    return kWords;
}

// Maps a singular word to the one that stands for it. The lookup is done once and not repeated on
// its result, so each entry must point straight at the final word.
const std::map<std::string, std::string>& synonyms() {
    static const std::map<std::string, std::string> kSame{
        {"kitten", "cat"},     {"kitty", "cat"},    {"puppy", "dog"},
        {"hound", "dog"},      {"poodle", "dog"},   {"automobile", "car"},
        {"bicycle", "bike"},   {"biking", "bike"},  {"aeroplane", "airplane"},
        {"plane", "airplane"}, {"jet", "airplane"}, {"kettle", "teapot"},
        {"mug", "cup"},        {"teacup", "cup"},   {"rabbit", "bunny"},
        {"hare", "bunny"},     {"ship", "boat"},    {"sailboat", "boat"},
        {"kid", "child"},      {"lorry", "truck"},  {"steed", "horse"},
        {"pony", "horse"},     {"mouse", "mouse"},  {"rat", "mouse"},
        {"blossom", "flower"}, {"bloom", "flower"}, {"hut", "house"},
        {"cottage", "house"},  {"home", "house"},   {"cabin", "house"},
        {"boot", "shoe"},      {"sneaker", "shoe"}, {"sandal", "shoe"},
        {"taxi", "car"},       {"pointed", "star"}};
    return kSame;
}

// Cuts one plural 's', then swaps in the synonym: "sailboats" becomes "sailboat" and then "boat".
// Words of three letters or fewer and words ending in "ss" keep their ending, so "bus" and "glass"
// survive. The cut is blind to real endings: "octopus" becomes "octopu", which callers and the
// kind table have to allow for.
std::string singular(std::string word) {
    if (word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's') {
        word.pop_back();
    }
    const auto same = synonyms().find(word);
    return same != synonyms().end() ? same->second : word;
}

// Kinds of things, by the words that name them.
const std::map<std::string, std::string>& kindWords() {
    static const std::map<std::string, std::string> kKinds = [] {
        std::map<std::string, std::string> kinds;
        auto add = [&](const char* kind, const char* words) {
            std::istringstream in(words);
            std::string w;
            while (in >> w) {
                kinds[w] = kind;
            }
        };
        add("animal",
            "cat dog horse cow pig sheep goat bull ox deer elk moose fox wolf bear panda koala "
            "lion tiger leopard cheetah zebra giraffe elephant rhinoceros rhino hippo camel "
            "llama kangaroo monkey gorilla ape mouse squirrel hedgehog beaver otter badger "
            "raccoon skunk bat bunny bird owl eagle hawk falcon parrot penguin duck swan goose "
            "chicken hen rooster chick turkey dove pigeon crow raven flamingo peacock ostrich "
            "stork heron pelican toucan hummingbird fish shark whale dolphin octopus squid crab "
            "lobster shrimp snail turtle tortoise frog toad lizard snake crocodile alligator "
            "dinosaur butterfly bee ant beetle ladybug spider scorpion dragonfly mosquito fly "
            "worm caterpillar seal walrus sloth boar buffalo bison donkey mule unicorn dragon "
            "jellyfish starfish seahorse mammoth poodle ram lamb calf feline canine weasel mole "
            "bug cricket grasshopper hippopotamus orangutan chipmunk crane");
        add("food",
            "apple pear banana cherry cherries grape grapes lemon orange peach strawberry melon "
            "watermelon pineapple coconut mango kiwi tomato carrot potato corn pepper eggplant "
            "broccoli cucumber avocado mushroom garlic onion bread cake cupcake pie cookie "
            "donut doughnut pizza burger hamburger sandwich hotdog taco burrito cheese egg meat "
            "bacon sausage drumstick fries popcorn candy lollipop chocolate icecream ice-cream "
            "honey rice noodles spaghetti sushi soup salad pretzel croissant bagel pancakes "
            "waffle dumpling oden dango bento curry steak shrimp milk coffee tea juice fruit "
            "berry olive nut peanut chestnut acorn");
        add("vehicle",
            "car truck bus tram train locomotive tractor bike motorcycle scooter airplane "
            "helicopter rocket boat canoe kayak submarine ufo spaceship van taxi ambulance "
            "firetruck jeep wagon cart carriage sled skateboard balloon blimp zeppelin railway "
            "trolleybus minibus");
        add("plant",
            "tree flower rose tulip sunflower daisy lotus leaf leaves cactus palm clover "
            "herb seedling sprout bush grass fern bamboo pine oak maple hibiscus blossom bouquet "
            "wheat plant");
        add("building",
            "house home castle tower lighthouse barn church temple hut cabin tent igloo "
            "factory windmill bridge skyscraper building stadium office hospital school "
            "hotel shop store pagoda fort mill");
        add("tool",
            "hammer saw wrench screwdriver pliers axe shovel spade rake drill key lock scissors "
            "needle brush broom bucket ladder anvil magnet hook pickaxe trowel chisel toolbox "
            "gear cog nail screw tongs scythe sickle");
        add("clothing",
            "hat cap shoe boot sneaker sock shirt dress coat jacket glove mitten scarf tie "
            "trousers jeans pants skirt crown helmet sandal slipper bikini kimono sari purse "
            "handbag backpack bag belt ring necklace glasses sunglasses umbrella");
        add("music",
            "guitar violin drum piano trumpet saxophone flute harp accordion banjo maracas "
            "microphone note notes headphone headphones xylophone bell");
        add("sport",
            "ball football soccer basketball baseball tennis volleyball rugby golf bowling "
            "hockey racket trophy medal skis ski skate dart darts kite");
        add("sky",
            "sun moon star stars cloud rain snow snowflake lightning rainbow comet planet "
            "tornado umbrella");
        add("home",
            "cup teapot chair table bed lamp candle clock sofa couch bathtub toilet kettle pot "
            "pan fork spoon knife plate bowl bottle jar vase mirror door window basket box "
            "clothespin teddy toy doll");
        add("people",
            "person man woman boy girl child family couple people baby king queen "
            "princess prince");
        add("face", "face grinning smiling smile laughing crying winking");
        add("nature",
            "mountain mountains volcano rock stone cave wave waves island desert forest "
            "sunrise sunset eclipse fuji waterfall river beach shell seashell coral "
            "feather paw footprint egg nest hive honeycomb log pebble crystal gem gemstone "
            "droplet snowman iceberg");
        add("object",
            "lantern camera book books notebook envelope pen pencil crayon quill brush "
            "palette wheel chain anchor rope knot yarn padlock briefcase suitcase luggage "
            "fan glider parachute kite globe telescope microscope magnifier hourglass "
            "stopwatch watch alarm calendar clipboard scissors ruler compass map scroll "
            "ticket coin coins gift present balloon candle lightbulb bulb flashlight torch "
            "lamp radio telephone phone camera film megaphone trumpet horn whistle "
            "microphone joystick controller abacus barrel crate buoy lifebuoy tray basket "
            "bucket sponge soap toothbrush razor comb lipstick perfume ring earrings crown "
            "tiara medal badge shield wand chest treasure key bell hat boomerang frisbee "
            "skates roller yoyo puzzle chess pawn knight rook bishop castle sandcastle "
            "umbrella parasol tent campfire backpack binoculars magnet battery plug bag "
            "mailbox postbox letterbox safe vault shovel watering mortar pestle flask "
            "beaker potion bottle jug vase pottery amphora urn teddy robot mask moai "
            "sphinx pyramid statue fountain windmill lighthouse ferris carousel slide "
            "swing seesaw elevator extinguisher hydrant stethoscope plunger turbine "
            "sewing needle thread button thimble iron hanger clothespin pin pushpin "
            "paperclip stapler eraser sharpener glue tape cone traffic");
        add("animal",
            "dodo blowfish oyster velociraptor wyvern griffin phoenix pegasus "
            "centaur mermaid kraken yeti rabbit tadpole swallow seagull salmon trout eel "
            "gecko cobra rattlesnake centipede earwig finch armadillo anteater capybara "
            "axolotl tapir pangolin porcupine porcupinefish piranha salamander scallop "
            "mussel clownfish flatfish honeybee ewe hound pterodactylu diplodocu "
            "dimetrodon plesiosauru parasaurolophu scarab hoof");
        add("food",
            "tangerine flatbread butter cream custard shortcake almond artichoke asparagu "
            "aubergine beet blackcurrant cabbage carambola chanterelle charcuterie "
            "elderberry flour kebab ketchup leek marshmallow nacho oat pea pickle "
            "pimiento plum pumpkin raddish raspberry sesame toast jelly bean beverage "
            "drink meal lime fondue");
        add("vehicle",
            "sailboat lorry tramway ferry speedboat monorail metro biplane bulldozer "
            "caravan caravel chariot drakkar forklift galley raft subway flatbed "
            "trolleybus tricycle");
        add("object",
            "ribbon satellite newspaper tube pump pipe can tablet net fence stair capsule "
            "gavel baton string cage chopstick cloak candelabra chalice pearl spanner plank "
            "cane banner frame necktie television package paintbrush wastebasket closet chime "
            "label ledger seat handle aerosol amethyst aquarium armchair astrolabe bandana "
            "barbecue bellow bindle blanket blender boombox bookshelf calculator carabiner "
            "clapperboard clothesline cooler corkscrew cornucopia corset crowbar desk easel "
            "emerald eyedropper fedora fez fishbone fridge funnel furnace gamepad greenhouse "
            "gyroscope highlighter hoodie horseshoe incense jerrycan jetpack keyring knapsack "
            "ladle lasso lever lighter locker matchbox metronome microchip mustache paddle "
            "periscope pinata pitchfork plow podium poncho prism puppet robe saddle sail "
            "saucepan scarecrow sextant sink slingshot snorkel sombrero spyglass stamp "
            "strongbox sundial swimfin tipi toaster token totem towel toga tire stove socket "
            "shuttlecock snowboard brick gate helm armor heart diamond ruby sapphire topaz "
            "hourglass gem");
        add("building",
            "dome observatory obelisk palace pavilion saloon silo granary garage "
            "fortress citadel capitol coliseum dolmen menhir cabin aqueduct "
            "greenhouse");
        add("nature",
            "sea cliff lava swamp oasi galaxy asteroid meteor caldera cyclone "
            "typhoon sunbeam algae reed agave "
            "baobab jasmine flax crescent poppy");
        add("people",
            "skier farmer scientist pilot teacher detective officer clown juggler "
            "fisherman pianist caveman gnome fairy snowboarder astronaut cook");
        add("music",
            "clef djembe lyre bassoon clarinet bagpipe tambourine gong ocarina "
            "otamatone");
        add("sport", "badminton slalom");
        add("body", "hand eye ear nose lip lips foot tongue mouth thumb beard");
        add("object",
            "ship disc cube bust vest bank wall mail road projector paper stack "
            "glass shower web mug oven engine propeller chimney marble drawbridge "
            "pendant scepter alembic spool coaster cracker tuxedo turban veil polo "
            "sled wheelbarrow trolley anvil cauldron hammock lantern jukebox "
            "gramophone typewriter sewing skateboard surfboard bench fireplace");
        add("vehicle", "automobile bicycle excavator");
        add("animal", "cassowary labrador lynx mandrill beehive shamrock");
        add("nature", "fossil root clover");
        add("activity",
            "surfing golfing juggling dancing biking climbing skiing rowing lifting "
            "handball cartwheeling wrestling fencing bowling boxing");
        add("people",
            "mage elf genie superhero singer student judge artist mechanic merpeople "
            "worker cook firefighter guard");
        // People at a sport or a task: figures, alike at a glance whatever they do.
        add("people",
            "hiker cyclist runner walker swimmer surfer windsurfer skater skateboarder rider "
            "archer weightlifter bodybuilder strongman diver climber golfer gardener miner rower "
            "kayaker dancer doctor nurse chef mermaid viking pharaoh wizard witch pirate "
            "pedestrian athlete player sailor soldier policeman postman");
        add("food", "food gingerbread");
        return kinds;
    }();
    return kKinds;
}

}  // namespace

// Gives the key under which two drawings count as the same thing. buildSourceSet uses each key at
// most once in a whole set, so a change that merges names here also shrinks the number of levels
// that can be filled.
std::string subjectOf(const std::string& name) {
    // The thing before any "with", "behind", ... ("cloud-with-snow" is a cloud), its words
    // without pose, style and colour ("black-cat", "cat-face" and "cat" are one subject, and so
    // are "crescent-moon" and "first-quarter-moon"); other words stay, so a "teddy-bear" and a
    // "polar-bear" are two.
    static const std::set<std::string> kLinks{"with",  "behind", "on", "in", "over",
                                              "under", "and",    "at", "of"};
    std::vector<std::string> words = nameWords(name);
    // The search starts at the second word, so a name that opens with a link word is not cut down
    // to nothing: "in-love" keeps both words here and becomes "love" once the style words are
    // dropped. An empty word list starts at its own end.
    const auto link = std::find_if(words.begin() + (words.empty() ? 0 : 1), words.end(),
                                   [](const std::string& w) { return kLinks.count(w) != 0; });
    words.erase(link, words.end());
    for (std::string& w : words) {
        if (w == "emoticon" || w == "smiley") {
            w = "face";
        }
    }
    // To a player every hand is a hand and every smiley a face, whatever it does.
    static const std::set<std::string> kGeneric{"hand",  "face",   "heart", "star",     "moon",
                                                "cloud", "tree",   "leaf",  "flower",   "hammer",
                                                "rose",  "helmet", "helm",  "mushroom", "boot"};
    // What is left after the style words, in the order of the name and in singular form. The tests
    // below read its last word as the head noun and its first as a possible mood.
    std::vector<std::string> kept;
    for (const std::string& w : words) {
        if (!styleWords().count(w)) {
            kept.push_back(singular(w));
        }
    }
    // Every word was a style word, so the name has to be judged by what was dropped. "cute-face"
    // gives "face", "five-pointed" gives "star" through the synonym of its last word, and a name
    // with no words at all is returned unchanged, so that the key stays distinct.
    if (kept.empty()) {
        const bool onlyFace = std::find(words.begin(), words.end(), "face") != words.end();
        return onlyFace ? "face" : (words.empty() ? name : singular(words.back()));
    }
    // A face in any mood is a face; an animal's face is that animal.
    const bool anyFace = std::find(words.begin(), words.end(), "face") != words.end();
    // Lets "face-smiling" count as a face although "face" is not its last word. In
    // "smiling-face-heart" the word "heart" is no mood and the name does not end in "face", so it
    // goes on to the head noun and becomes "heart".
    const bool moodOnly = std::all_of(kept.begin(), kept.end(),
                                      [](const std::string& w) { return moodWords().count(w); });
    const bool face = anyFace && (words.back() == "face" || moodOnly);
    // Any animal among the words stops the name from becoming a plain face. "cat-face" passes on
    // with "cat" kept, while "clock-face" has no animal in it and returns "face".
    if (face && std::none_of(kept.begin(), kept.end(), [](const std::string& w) {
            const auto kind = kindWords().find(w);
            return kind != kindWords().end() && kind->second == "animal";
        })) {
        return "face";
    }
    // And an animal in a mood is that animal: a grinning cat and a weary cat are the cat.
    const std::string& head = kept.back();
    const auto kind = kindWords().find(head);
    // The generic heads absorb whatever stands before them, however long the name: "raised-hand"
    // is "hand". Animals lose only a single leading mood, and only in names of up to two kept
    // words: "weary-cat" is "cat", but "weary-polar-bear" keeps all three words.
    if (kGeneric.count(head) || (kind != kindWords().end() && kind->second == "animal" &&
                                 kept.size() <= 2 && moodWords().count(kept.front()))) {
        return head;
    }
    // Nothing merged the name, so all its kept words form the key, joined with '-'.
    std::string subject;
    for (const std::string& w : kept) {
        subject += (subject.empty() ? "" : "-") + w;
    }
    return subject;
}

// Returns the kind of the last word that is not a style word, or an empty string when that word is
// in no list or the name holds nothing but style words, as in "old-man". An unknown head noun ends
// the search at once; earlier words are not tried in its place. Link words do not cut the name
// here as they do in subjectOf.
std::string categoryOf(const std::string& name) {
    // The kind of the head noun, the last word that says what it is: a "shark-jaws" is jaws,
    // not a shark, and jaws are not a kind anyone names at a glance.
    const auto words = nameWords(name);
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        // "face" is a style word, yet it is let through because it also names a kind of its own.
        if (styleWords().count(*it) && *it != "face") {
            continue;
        }
        // The singular form goes first because it also resolves synonyms: "taxis" becomes "car", a
        // vehicle. The word as written is the fallback for those the cut spoils: "cactu" is
        // unknown, but "cactus" is a plant.
        for (const std::string& w : {singular(*it), *it}) {
            const auto kind = kindWords().find(w);
            if (kind != kindWords().end()) {
                // "cat-face" is a cat; a face alone is a face.
                if (kind->second == "face" && it + 1 != words.rend()) {
                    // The iterator runs backwards, so it + 1 is the word before this one in the
                    // name. A neighbour that is itself of the face kind, as in "grinning-face",
                    // changes nothing, and neither does one that is in no list.
                    const auto before = kindWords().find(singular(*(it + 1)));
                    if (before != kindWords().end() && before->second != "face") {
                        return before->second;
                    }
                }
                return kind->second;
            }
        }
        return "";
    }
    return "";
}

std::string seenThing(const std::string& seen) {
    std::string thing;
    std::string word;
    for (const char c : seen + " ") {
        if (c == ' ' || c == '-') {
            if (!word.empty()) {
                thing += (thing.empty() ? "" : " ") + singular(word);
            }
            word.clear();
        } else {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return thing;
}

std::string seenKind(const std::string& seen) {
    const std::string thing = seenThing(seen);
    return subjectOf(thing.substr(thing.find_last_of(' ') + 1));
}

bool showsFaceOrFigure(const std::string& name, const std::string& seen) {
    static const std::set<std::string> kFaceWords{"face", "head",  "man",    "woman",   "person",
                                                  "boy",  "girl",  "child",  "baby",    "people",
                                                  "king", "queen", "prince", "princess"};
    const std::string kind = categoryOf(name);
    // What the reviewer saw decides too: a "hiker" is a figure whatever the drawing's name says.
    const std::string last = seenThing(seen.substr(seen.find_last_of(' ') + 1));
    const auto seenKindOf = kindWords().find(last);
    return kind == "face" || kind == "people" || kFaceWords.count(last) != 0 ||
           (seenKindOf != kindWords().end() &&
            (seenKindOf->second == "people" || seenKindOf->second == "face"));
}

// Returns the larger of two shares, the rows with no filled cell and the columns with no filled
// cell. On a 20x20 grid with 3 empty rows and 5 empty columns that is max(0.15, 0.25) = 0.25. Both
// sides must be above zero, since they are the divisors.
double emptyLineShare(const Grid& grid) {
    int emptyRows = 0;
    int emptyCols = 0;
    for (int y = 0; y < grid.height; ++y) {
        bool any = false;
        for (int x = 0; x < grid.width && !any; ++x) {
            any = grid.at(x, y);
        }
        emptyRows += any ? 0 : 1;
    }
    for (int x = 0; x < grid.width; ++x) {
        bool any = false;
        for (int y = 0; y < grid.height && !any; ++y) {
            any = grid.at(x, y);
        }
        emptyCols += any ? 0 : 1;
    }
    return std::max(static_cast<double>(emptyRows) / grid.height,
                    static_cast<double>(emptyCols) / grid.width);
}

namespace {

// The drawing fills its board: at most a tenth of its rows or of its columns stay empty, and a
// fifth of its blocks at least are black (a faint drawing is a chore of white blocks).
constexpr double kMaxEmptyLines = 0.1;
// The course boards, ten blocks wide and mostly solved before play, are drawn from the few
// pictures that read on ten blocks: there a margin of two columns is allowed.
constexpr int kCourseWidth = 10;
constexpr double kMaxCourseEmptyLines = 0.2;
constexpr double kMinBlackShare = 0.2;
// Specks are cleared after the cut, so a few are allowed; small holes and spurs may go.
constexpr ThresholdLimits kSilhouetteLimits{4, 0.04, 0.7, 2};
// Shortest board side for "game-icons" pictures that no review has given a side of their own.
constexpr int kSilhouetteMinSide = 16;
// A picture is rendered only at sizes whose levels want about its detail.
constexpr double kRankReach = 0.8;

double detailTarget(double progress) {
    return 0.1 + 0.85 * progress * progress;
}
// Two pictures of one size that overlap this much are the same picture to a player.
constexpr double kSameShape = 0.72;
// How strongly what-if levels lean to detailed drawings and, from a fifth of the way on (about
// where what-if levels begin), the other levels to simple ones.
constexpr double kWhatIfLean = 1.0;
constexpr double kLeanFrom = 0.2;
// Two silhouettes this alike on a small fixed board show the same thing, whatever the set.
constexpr double kLookAlike = 0.88;
constexpr int kSignatureSide = 20;
// A kind may come at most this often within the window, and never twice in a row; faces and
// figures, alike at a glance, at most once in the window.
constexpr int kKindWindow = 8;
constexpr int kKindPerWindow = 2;
// A kind of thing, the head noun of what the reviewer saw (every "... bird" is a bird), comes at
// most this often in the whole set and this many levels apart at least.
constexpr int kKindRepeat = 3;
constexpr int kKindGap = 200;
// Where nothing else is left: a kind more often but still spread out, and last a thing named
// word for word alike ("cactus") a second time, far from the first.
constexpr int kLooseKindGap = 60;
constexpr int kSubjectAgainGap = 150;
// Rule sets from strict to loose: all rules; kinds more often; then a thing named alike again,
// at most this often and this many levels after its last time.
constexpr int kRelaxSteps = 6;
constexpr int kThingRepeat[kRelaxSteps] = {1, 1, 2, 3, 5, 8};
constexpr int kThingGap[kRelaxSteps] = {0, 0, kSubjectAgainGap, kSubjectAgainGap / 3, 30, 10};
constexpr int kKindGapAt[kRelaxSteps] = {kKindGap, kLooseKindGap, kLooseKindGap, kLooseKindGap, 20,
                                         10};
// Last of all a subject (by its picture's name: every cat) drawn by another set, never alike:
// a second time 150 levels after the first, a third 100 after the second. The reviewed sets hold
// fewer subjects than there are levels.
constexpr int kSubjectRepeat[kRelaxSteps] = {1, 1, 2, 3, 3, 3};
constexpr int kSubjectThirdGap = 100;

// Counts of this kind in the window at or above the returned number rule a picture out. The empty,
// unknown kind gets the ordinary limit.
int kindLimit(const std::string& kind) {
    return kind == "face" || kind == "people" ? 1 : kKindPerWindow;
}

// On large boards a line drawing's strokes come out one block thin, a faint board of white
// blocks: there its strokes are drawn one block bolder, to the right and down.
constexpr int kBoldFromSide = 24;

Grid thickened(const Grid& grid) {
    Grid bold = grid;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            if (grid.at(x - 1, y) || grid.at(x, y - 1)) {
                bold.bits[bold.index(x, y)] = 1;
            }
        }
    }
    return bold;
}

// One picture that rendered well at one size. A picture can have a candidate at several sizes, all
// with the same index into the pictures list, so blocking that index takes out every one of them.
struct Candidate {
    int picture = 0;
    Size size;
    Rendering rendering;
    double fill = 0;
};

}  // namespace

BoardRendering renderOnBoard(const SvgMaster& master, Size size) {
    BoardRendering board;
    // Far from the board's shape the drawing leaves whole rows empty.
    const double boardAspect = static_cast<double>(size.width) / size.height;
    const double ratio = master.aspect() / boardAspect;
    if (ratio < 0.7 || ratio > 1.0 / 0.7) {
        board.verdict = "misfit";
        return board;
    }
    const Coverage coverage = master.coverage(size.width, size.height);
    ThresholdLimits limits = kSilhouetteLimits;
    // Big boards keep more of a drawing's small holes and islands, and miss more of them too.
    limits.maxTopologyError =
        std::max(limits.maxTopologyError, std::min(size.width, size.height) / 4);
    ThresholdResult result = thresholdCoverage(coverage, limits);
    if (result.verdict != Verdict::Ok) {
        board.verdict = std::string(verdictName(result.verdict));
        return board;
    }
    removeSpecks(result.rendering.grid);
    if (emptyLineShare(result.rendering.grid) >
        (size.width <= kCourseWidth ? kMaxCourseEmptyLines : kMaxEmptyLines)) {
        board.verdict = "misfit";
        return board;
    }
    const double minBlack = kMinBlackShare * size.width * size.height;
    if (result.rendering.grid.blackCount() < minBlack &&
        std::min(size.width, size.height) >= kBoldFromSide) {
        result.rendering.grid = thickened(result.rendering.grid);
    }
    if (result.rendering.grid.blackCount() < minBlack) {
        board.verdict = "faint";
        return board;
    }
    board.verdict = "ok";
    board.rendering = std::move(result.rendering);
    board.fill = coverage.glyphWidth * coverage.glyphHeight /
                 (static_cast<double>(size.width) * size.height);
    return board;
}

SourceBuildResult buildSourceSet(const std::vector<SourcePicture>& pictures,
                                 const std::vector<std::optional<SvgMaster>>& masters,
                                 const Plan& plan, const Exclusions& exclusions,
                                 const SourceOptions& options) {
    std::vector<int> usable;
    // The shortest board side each picture may go on ("NAME@N" in the exclusions: it reads only
    // with room).
    std::vector<int> minSide(pictures.size(), 0);
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        if (!masters[p] || exclusions.excludes(pictures[p].name)) {
            continue;
        }
        const auto seen = options.reviewed.find(pictures[p].name);
        if (!options.reviewed.empty() && seen == options.reviewed.end()) {
            continue;
        }
        usable.push_back(static_cast<int>(p));
        // A reviewed picture reads from its side on; otherwise the game silhouettes, detailed
        // drawings, turn into blots on small boards.
        minSide[p] = std::max(seen != options.reviewed.end()    ? seen->second.side
                              : pictures[p].set == "game-icons" ? kSilhouetteMinSide
                                                                : 0,
                              exclusions.minSide(pictures[p].name));
    }
    // Detail ranks and small fixed-size signatures of every usable picture.
    std::vector<double> rank(pictures.size(), 1.0);
    std::vector<std::vector<std::uint8_t>> signature(pictures.size());
    {
        std::vector<std::pair<double, int>> measured;
        for (const int p : usable) {
            const SvgMaster& master = *masters[static_cast<std::size_t>(p)];
            measured.emplace_back(master.detail(), p);
            const Coverage c = master.coverage(kSignatureSide, kSignatureSide);
            signature[static_cast<std::size_t>(p)].resize(c.blocks.size());
            for (std::size_t i = 0; i < c.blocks.size(); ++i) {
                signature[static_cast<std::size_t>(p)][i] = c.blocks[i] >= 0.5f ? 1 : 0;
            }
        }
        std::sort(measured.begin(), measured.end());
        for (std::size_t i = 0; i < measured.size(); ++i) {
            rank[static_cast<std::size_t>(measured[i].second)] =
                measured.size() > 1 ? static_cast<double>(i) / (measured.size() - 1) : 0.0;
        }
    }

    const std::vector<Size> sizes = plan.distinctSizes();
    // The detail the levels of each size want, as a range.
    std::vector<std::pair<double, double>> wanted(sizes.size(), {2.0, -1.0});
    {
        const int span = std::max(1, plan.lastLevel() - plan.firstLevel());
        for (int level = plan.firstLevel(); level <= plan.lastLevel(); ++level) {
            const double t = detailTarget(static_cast<double>(level - plan.firstLevel()) / span);
            for (const Size size : plan.sizesOf(level)) {
                const auto at = static_cast<std::size_t>(
                    std::find(sizes.begin(), sizes.end(), size) - sizes.begin());
                wanted[at].first = std::min(wanted[at].first, t);
                wanted[at].second = std::max(wanted[at].second, t);
            }
        }
    }
    std::vector<std::vector<Candidate>> bySize(sizes.size());
    std::vector<std::map<std::string, int>> verdicts(sizes.size());
    const int workers = std::max(1, std::min(options.jobs, static_cast<int>(sizes.size())));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (std::size_t s = static_cast<std::size_t>(w); s < sizes.size();
                 s += static_cast<std::size_t>(workers)) {
                const Size size = sizes[s];
                for (const int p : usable) {
                    const SvgMaster& master = *masters[static_cast<std::size_t>(p)];
                    if (std::min(size.width, size.height) < minSide[static_cast<std::size_t>(p)]) {
                        ++verdicts[s]["too-small-board"];
                        continue;
                    }
                    const double r = rank[static_cast<std::size_t>(p)];
                    // Review, not a measure, says where a reviewed picture reads.
                    if (options.reviewed.empty() &&
                        (r < wanted[s].first - kRankReach || r > wanted[s].second + kRankReach)) {
                        ++verdicts[s]["other-detail"];
                        continue;
                    }
                    BoardRendering board = renderOnBoard(master, size);
                    ++verdicts[s][board.verdict];
                    if (board.verdict != "ok") {
                        continue;
                    }
                    Candidate c;
                    c.picture = p;
                    c.size = size;
                    c.fill = board.fill;
                    c.rendering = std::move(board.rendering);
                    bySize[s].push_back(std::move(c));
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }

    SourceBuildResult result;
    std::map<std::string, int> allVerdicts;
    for (const auto& v : verdicts) {
        for (const auto& [name, count] : v) {
            allVerdicts[name] += count;
        }
    }
    result.verdicts.assign(allVerdicts.begin(), allVerdicts.end());

    std::vector<std::uint8_t> blocked(pictures.size(), 0);
    std::map<std::string, std::vector<int>> subjects;  // the levels of each subject
    // What the reviewer saw, word for word, is the thing ("seen:cable-car"), whichever set drew
    // it; its head noun is the kind of thing ("car"). A face or a head, whatever the set or the
    // mood, is also spaced on its own.
    std::vector<std::string> seenName(pictures.size());
    std::vector<std::string> seenSubject(pictures.size());
    std::vector<std::uint8_t> faceLike(pictures.size(), 0);
    for (const int q : usable) {
        const auto qq = static_cast<std::size_t>(q);
        const auto seen = options.reviewed.find(pictures[qq].name);
        faceLike[qq] = showsFaceOrFigure(pictures[qq].name,
                                         seen != options.reviewed.end() ? seen->second.seen : "");
        if (seen != options.reviewed.end() && !seen->second.seen.empty()) {
            const std::string& words = seen->second.seen;
            seenSubject[qq] = "kind:" + seenKind(words);
            seenName[qq] = "seen:" + seenThing(words);
        }
    }
    int lastFace = -kFaceGap;
    // What-if levels that had to take a mild picture, as pair levels; later pair levels make up
    // for them, so a band keeps its share of what-if levels.
    int owedWhatIf = 0;
    std::map<std::string, std::vector<int>> seenAt;
    std::vector<std::pair<Size, std::vector<std::uint8_t>>> used;  // drawings per size
    std::deque<std::string> recentKinds;
    const int first = plan.firstLevel();
    const int span = std::max(1, plan.lastLevel() - first);
    for (int level = first; level <= plan.lastLevel(); ++level) {
        Difficulty planned = plan.difficultyOf(level);
        if (owedWhatIf > 0 && !planned.whatIf && planned.maxGrade == kGradePairs) {
            planned = Difficulty{kGradeWhatIf, true};
        }
        // Every rule first; then, when nothing is left, kinds more often and in runs; last a
        // thing seen before, far from its first, and a mild picture on a what-if level: an
        // easier level beats an empty one.
        for (int relax = 0; relax < kRelaxSteps; ++relax) {
            const bool named = relax == 0;
            const Difficulty difficulty = planned;
            const double progress = static_cast<double>(level - first) / span;
            const double target = detailTarget(progress);
            std::vector<std::pair<double, const Candidate*>> ranked;
            for (const Size size : plan.sizesOf(level)) {
                const auto at = std::find(sizes.begin(), sizes.end(), size) - sizes.begin();
                for (const Candidate& c : bySize[static_cast<std::size_t>(at)]) {
                    const auto p = static_cast<std::size_t>(c.picture);
                    if (blocked[p] ||
                        (relax < 2 && difficulty.whatIf && options.mild.count(pictures[p].name))) {
                        continue;
                    }
                    // Only things a player can name: a picture of no known kind is an idea or a
                    // mark ("dodge", "power-lightning"), not an object.
                    const std::string kind = categoryOf(pictures[p].name);
                    if (kind.empty() && named && options.reviewed.empty()) {
                        continue;
                    }
                    const auto same = std::count(recentKinds.begin(), recentKinds.end(), kind);
                    // When nothing else is left, a run beats an empty level.
                    if (named && (same >= kindLimit(kind) ||
                                  (!recentKinds.empty() && recentKinds.back() == kind))) {
                        continue;
                    }
                    // Emoji are drawn to read at a few pixels; the game silhouettes need room.
                    const int side = std::min(c.size.width, c.size.height);
                    const double roomy =
                        pictures[p].set == "game-icons" && side < 18 ? 0.08 * (18 - side) : 0.0;
                    // A reviewed picture that needs the room goes where there is room, and
                    // the ones that read small stay for the small boards.
                    const double room =
                        options.reviewed.empty() ? 0.0 : 0.05 * std::max(0, side - minSide[p]);
                    // A mild picture on a what-if level only when no other fits.
                    const double mild =
                        difficulty.whatIf && options.mild.count(pictures[p].name) ? 100.0 : 0.0;
                    // Detailed drawings ask for what-if steps; the breathers between them take
                    // the simple ones.
                    const double lean = difficulty.whatIf      ? kWhatIfLean * (1.0 - rank[p])
                                        : progress > kLeanFrom ? kWhatIfLean * rank[p]
                                                               : 0.0;
                    const double score = lean + 2.5 * std::abs(rank[p] - target) +
                                         2.0 * (1.0 - c.rendering.legibility) +
                                         3.0 * std::max(0.0, 0.8 - c.fill) + roomy + room + mild;
                    ranked.emplace_back(score, &c);
                }
            }
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            const Candidate* best = nullptr;
            Difficulty given = difficulty;
            for (const auto& [score, c] : ranked) {
                const auto p = static_cast<std::size_t>(c->picture);
                if (blocked[p] || (faceLike[p] && level - lastFace < kFaceGap)) {
                    continue;
                }
                const auto subject = subjects.find(subjectOf(pictures[p].name));
                if (subject != subjects.end()) {
                    const int times = static_cast<int>(subject->second.size());
                    const int gap = times == 1 ? kSubjectAgainGap : kSubjectThirdGap;
                    if (times >= kSubjectRepeat[relax] || level - subject->second.back() < gap) {
                        continue;
                    }
                }
                const auto tooSoon = [&](const std::string& key, int repeat, int gap) {
                    const auto at = key.empty() ? seenAt.end() : seenAt.find(key);
                    return at != seenAt.end() && (static_cast<int>(at->second.size()) >= repeat ||
                                                  level - at->second.back() < gap);
                };
                constexpr int kAny = std::numeric_limits<int>::max();
                if (tooSoon(seenSubject[p], named ? kKindRepeat : kAny, kKindGapAt[relax]) ||
                    tooSoon(seenName[p], kThingRepeat[relax], kThingGap[relax])) {
                    continue;
                }
                const bool alike = std::any_of(used.begin(), used.end(), [&](const auto& u) {
                    return u.first == c->size &&
                           blockOverlap(u.second, c->rendering.grid.bits) >= kSameShape;
                });
                if (alike) {
                    continue;
                }
                // A mild picture never needs a what-if step: its level is a pair level.
                const Difficulty own = difficulty.whatIf && options.mild.count(pictures[p].name)
                                           ? Difficulty{kGradePairs, false}
                                           : difficulty;
                if (options.accepts && !options.accepts(level, c->rendering.grid, own)) {
                    // Too hard or ambiguous at this level; it may still serve a later one.
                    continue;
                }
                best = c;
                given = own;
                break;
            }
            if (best == nullptr) {
                if (relax == kRelaxSteps - 1) {
                    result.unfilled.push_back(level);
                }
                continue;
            }
            const auto p = static_cast<std::size_t>(best->picture);
            for (const int q : usable) {
                const auto qq = static_cast<std::size_t>(q);
                if (!blocked[qq] &&
                    (qq == p || blockOverlap(signature[qq], signature[p]) >= kLookAlike)) {
                    blocked[qq] = 1;
                }
            }
            subjects[subjectOf(pictures[p].name)].push_back(level);
            if (faceLike[p]) {
                lastFace = level;
            }
            if (!seenName[p].empty()) {
                seenAt[seenName[p]].push_back(level);
            }
            if (!seenSubject[p].empty()) {
                seenAt[seenSubject[p]].push_back(level);
            }
            used.emplace_back(best->size, best->rendering.grid.bits);
            recentKinds.push_back(categoryOf(pictures[p].name));
            if (static_cast<int>(recentKinds.size()) > kKindWindow) {
                recentKinds.pop_front();
            }
            if (given.whatIf != plan.difficultyOf(level).whatIf) {
                owedWhatIf += given.whatIf ? -1 : 1;
            }
            result.levels.push_back(
                SourcePictureResult{level, pictures[p].name, best->rendering, rank[p], given});
            break;
        }
    }
    return result;
}

}  // namespace picturegen
