/*
 * Turns a JSON sound definition into a checked Definition, or throws a DefinitionError that says
 * where the fault is. loadDefinition reads the file and hands its text to parseDefinition, which
 * parses the JSON and passes the root to parseDocument. Objects are read through Fields, which
 * checks types and ranges and records the keys asked for, so that finish can refuse the rest.
 * Order matters: tempo and duration are needed to check start times, and instruments must be read
 * before the voices and tracks that name them.
 */
#include "tools/soundgen/DefinitionParser.h"

// Sections: field reader, timbre and voice, tracks, top level, file loading.

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "tools/soundgen/Notes.h"

namespace soundgen {
namespace {

using Json = rapidjson::Value;

// Being marked as not returning lets functions such as parseWave end in this call without a return
// value.
[[noreturn]] void fail(const std::string& path, const std::string& message) {
    throw DefinitionError(path + ": " + message);
}

std::string formatNumber(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// ---- Field reader: typed, range-checked access to the members of one object ----------------

class Fields {
public:
    Fields(const Json& value, std::string path) : value_(value), path_(std::move(path)) {
        if (!value.IsObject()) {
            fail(path_, "expected an object");
        }
    }

    // Builds the dotted place shown in messages, such as "beep.filter.q" for a sound named beep.
    std::string path(const char* key) const { return path_ + "." + key; }

    const Json* member(const char* key) {
        // The key is recorded even when it is absent: asking for it is what makes it a known key.
        used_.insert(key);
        const auto found = value_.FindMember(key);
        return found == value_.MemberEnd() ? nullptr : &found->value;
    }

    // An absent key gives nothing, while a present one of the wrong type or outside the limits
    // throws. Both limits are allowed values.
    std::optional<double> number(const char* key, double min, double max) {
        const Json* value = member(key);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->IsNumber()) {
            fail(path(key), "expected a number");
        }
        const double number = value->GetDouble();
        if (number < min || number > max) {
            fail(path(key), formatNumber(number) + " is outside " + formatNumber(min) + ".." +
                                formatNumber(max));
        }
        return number;
    }

    void number(const char* key, double min, double max, double& target) {
        // An absent key leaves the target alone. Defaults therefore come from the structs, and a
        // voice keeps what its instrument has set.
        if (const auto value = number(key, min, max)) {
            target = *value;
        }
    }

    std::optional<std::string> string(const char* key) {
        const Json* value = member(key);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->IsString()) {
            fail(path(key), "expected a string");
        }
        // Passing the length keeps a string whole even if it contains a null character.
        return std::string(value->GetString(), value->GetStringLength());
    }

    // Every member must have been asked for: a misspelt key would otherwise be ignored.
    void finish() const {
        // Must run after the last read of the object, since a key not yet asked for counts as
        // unknown.
        for (auto it = value_.MemberBegin(); it != value_.MemberEnd(); ++it) {
            const std::string key(it->name.GetString(), it->name.GetStringLength());
            if (!used_.contains(key)) {
                fail(path_ + "." + key, "unknown key");
            }
        }
    }

private:
    // A reference, not a copy, so the JSON document must outlive the reader.
    const Json& value_;
    std::string path_;
    std::set<std::string, std::less<>> used_;
};

// ---- Timbre and voice -----------------------------------------------------------------------

Wave parseWave(const std::string& text, const std::string& path) {
    // The message at the end lists the names by hand, so a new wave must be added in both places.
    static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                          {"triangle", Wave::Triangle},
                                                          {"square", Wave::Square},
                                                          {"saw", Wave::Saw},
                                                          {"noise", Wave::Noise}};
    for (const auto& [name, wave] : kWaves) {
        if (text == name) {
            return wave;
        }
    }
    fail(path, "unknown wave \"" + text + "\" (sine, triangle, square, saw, noise)");
}

FilterType parseFilterType(const std::string& text, const std::string& path) {
    // None has no name here: a file gets no filter by leaving the whole "filter" object out.
    static const std::pair<const char*, FilterType> kTypes[] = {{"lowpass", FilterType::Lowpass},
                                                                {"highpass", FilterType::Highpass},
                                                                {"bandpass", FilterType::Bandpass}};
    for (const auto& [name, type] : kTypes) {
        if (text == name) {
            return type;
        }
    }
    fail(path, "unknown filter type \"" + text + "\" (lowpass, highpass, bandpass)");
}

double parsePitch(const Json& value, const std::string& path) {
    if (value.IsNumber()) {
        const double hz = value.GetDouble();
        if (hz < 20.0 || hz > 12000.0) {
            fail(path, formatNumber(hz) + " Hz is outside 20..12000");
        }
        return hz;
    }
    if (value.IsString()) {
        const std::string text(value.GetString(), value.GetStringLength());
        // Named notes obey the same limits as plain frequencies, and one outside them falls
        // through to the error below.
        if (const auto hz = noteFrequency(text); hz && *hz >= 20.0 && *hz <= 12000.0) {
            return *hz;
        }
        fail(path, "unknown note \"" + text + "\" (like \"A4\", \"F#3\", \"Bb2\")");
    }
    fail(path, "expected a note name or a frequency in Hz");
}

void parseFilter(const Json& value, const std::string& path, FilterSpec& filter) {
    Fields fields(value, path);
    const auto type = fields.string("type");
    // The type is required whenever a filter object is given, even if the voice's instrument
    // already has a filter. The other keys may be left out and then keep their present values.
    if (!type) {
        fail(fields.path("type"), "missing");
    }
    filter.type = parseFilterType(*type, fields.path("type"));
    fields.number("cutoff", 20.0, 20000.0, filter.cutoff);
    // Zero, which holds the cutoff steady, lies outside this range, so it can come only from the
    // default and not from a file.
    fields.number("cutoff_end", 20.0, 20000.0, filter.cutoffEnd);
    fields.number("q", 0.1, 20.0, filter.q);
    fields.number("time", 0.0, 120.0, filter.time);
    fields.finish();
}

void parseFm(const Json& value, const std::string& path, FmSpec& fm) {
    Fields fields(value, path);
    fields.number("ratio", 0.0, 16.0, fm.ratio);
    fields.number("index", 0.0, 20.0, fm.index);
    // Set before "index_end" is read, so the depth stays constant unless the file says otherwise:
    // an index of 4 alone also ends at 4. For a voice this replaces the end depth taken from its
    // instrument.
    fm.indexEnd = fm.index;
    fields.number("index_end", 0.0, 20.0, fm.indexEnd);
    fields.number("time", 0.0, 120.0, fm.time);
    fields.finish();
}

void parseVibrato(const Json& value, const std::string& path, VibratoSpec& vibrato) {
    Fields fields(value, path);
    fields.number("rate", 0.0, 20.0, vibrato.rate);
    fields.number("depth", 0.0, 100.0, vibrato.depth);
    fields.number("delay", 0.0, 60.0, vibrato.delay);
    fields.finish();
}

// Applies the timbre keys present in `fields` over `timbre`. The shortest attack and release
// keep every note's edges free of clicks.
void parseTimbreFields(Fields& fields, Timbre& timbre) {
    if (const auto wave = fields.string("wave")) {
        timbre.wave = parseWave(*wave, fields.path("wave"));
    }
    fields.number("attack", 0.0005, 60.0, timbre.envelope.attack);
    fields.number("decay", 0.0, 60.0, timbre.envelope.decay);
    fields.number("sustain", 0.0, 1.0, timbre.envelope.sustain);
    fields.number("release", 0.002, 60.0, timbre.envelope.release);
    if (const Json* filter = fields.member("filter")) {
        // The nested parsers write into the existing timbre, so a voice can change one setting of
        // its instrument's filter, modulation or vibrato and keep the others.
        parseFilter(*filter, fields.path("filter"), timbre.filter);
    }
    if (const Json* fm = fields.member("fm")) {
        parseFm(*fm, fields.path("fm"), timbre.fm);
    }
    if (const Json* vibrato = fields.member("vibrato")) {
        parseVibrato(*vibrato, fields.path("vibrato"), timbre.vibrato);
    }
    if (const auto unison = fields.number("unison", 1.0, 8.0)) {
        timbre.unison = static_cast<int>(*unison);
        // The cast drops the fraction, so comparing with the value read finds it: 2.5 becomes 2,
        // which differs, and is refused.
        if (timbre.unison != *unison) {
            fail(fields.path("unison"), "expected a whole number");
        }
    }
    fields.number("detune", 0.0, 100.0, timbre.detune);
    fields.number("spread", 0.0, 2.0, timbre.spread);
    fields.number("level", 0.0, 4.0, timbre.level);
    fields.number("pan", -1.0, 1.0, timbre.pan);
    fields.number("send", 0.0, 4.0, timbre.send);
}

Timbre parseInstrument(const Json& value, const std::string& path) {
    Fields fields(value, path);
    Timbre timbre;
    parseTimbreFields(fields, timbre);
    // Since only timbre keys were asked for, a key such as "pitch" or "start" in an instrument is
    // refused here.
    fields.finish();
    return timbre;
}

Voice parseVoice(const Json& value, const std::string& path, const Definition& definition) {
    Fields fields(value, path);
    Voice voice;
    if (const auto instrument = fields.string("instrument")) {
        const auto found = definition.instruments.find(*instrument);
        if (found == definition.instruments.end()) {
            fail(fields.path("instrument"), "no instrument \"" + *instrument + "\"");
        }
        // Copied before the voice's own timbre keys are read, so that they override the
        // instrument's values for this voice and leave the shared instrument unchanged.
        voice.timbre = found->second;
    }
    parseTimbreFields(fields, voice.timbre);
    fields.number("start", 0.0, 120.0, voice.start);
    fields.number("length", 0.0001, 120.0, voice.gate);
    // Noise may go without a pitch and then keeps the default of Voice. The test looks at the wave
    // after the overrides, so it counts whether the instrument or the voice chose noise.
    if (const Json* pitch = fields.member("pitch")) {
        voice.pitch = parsePitch(*pitch, fields.path("pitch"));
    } else if (voice.timbre.wave != Wave::Noise) {
        fail(fields.path("pitch"), "missing");
    }
    if (const Json* pitchEnd = fields.member("pitch_end")) {
        voice.pitchEnd = parsePitch(*pitchEnd, fields.path("pitch_end"));
    }
    fields.number("sweep", 0.0, 120.0, voice.sweep);
    fields.number("velocity", 0.0, 2.0, voice.velocity);
    fields.finish();
    return voice;
}

// ---- Tracks -----------------------------------------------------------------------------------

std::vector<double> parseChord(const Json& value, const std::string& path) {
    if (!value.IsString()) {
        fail(path, "expected note names separated by spaces");
    }
    std::vector<double> pitches;
    std::istringstream words(std::string(value.GetString(), value.GetStringLength()));
    for (std::string word; words >> word;) {
        // Wraps the word as a JSON string so that parsePitch can check it like a single pitch.
        // StringRef does not copy the text, so the value must not outlive the word. Being a
        // string, "440" is looked up as a note name and not read as a frequency.
        Json name(rapidjson::StringRef(word.c_str(), word.size()));
        pitches.push_back(parsePitch(name, path));
    }
    // Reached when the string is empty or holds nothing but spaces.
    if (pitches.empty()) {
        fail(path, "no notes");
    }
    return pitches;
}

Note parseNote(const Json& value, const std::string& path) {
    // The type is tested first, because asking for the size is valid only for an array. As an
    // example, [4, 2, "C4 E4", 0.8] starts at beat 4, lasts 2 beats, sounds two pitches and has
    // velocity 0.8.
    if (!value.IsArray() || value.Size() < 3 || value.Size() > 4) {
        fail(path, "expected [beat, beats, \"notes\"] or [beat, beats, \"notes\", velocity]");
    }
    Note note;
    if (!value[0].IsNumber() || value[0].GetDouble() < 0.0) {
        fail(path, "beat must be a number from 0");
    }
    note.beat = value[0].GetDouble();
    if (!value[1].IsNumber() || value[1].GetDouble() <= 0.0) {
        fail(path, "beats must be a number above 0");
    }
    note.beats = value[1].GetDouble();
    note.pitches = parseChord(value[2], path);
    if (value.Size() == 4) {
        if (!value[3].IsNumber() || value[3].GetDouble() < 0.0 || value[3].GetDouble() > 2.0) {
            fail(path, "velocity must be a number from 0 to 2");
        }
        note.velocity = value[3].GetDouble();
    }
    return note;
}

Track parseTrack(const Json& value, const std::string& path, const Definition& definition) {
    Fields fields(value, path);
    Track track;
    const auto instrument = fields.string("instrument");
    if (!instrument) {
        fail(fields.path("instrument"), "missing");
    }
    if (!definition.instruments.contains(*instrument)) {
        fail(fields.path("instrument"), "no instrument \"" + *instrument + "\"");
    }
    // Just the name is stored here; the timbre stays in the definition's instruments, where the
    // name was found above.
    track.instrument = *instrument;
    fields.number("level", 0.0, 4.0, track.level);
    fields.number("pan", -1.0, 1.0, track.pan);
    const Json* notes = fields.member("notes");
    if (notes == nullptr || !notes->IsArray()) {
        fail(fields.path("notes"), "expected an array of notes");
    }
    for (rapidjson::SizeType i = 0; i < notes->Size(); ++i) {
        const std::string notePath = fields.path("notes") + "[" + std::to_string(i) + "]";
        Note note = parseNote((*notes)[i], notePath);
        // Converts beats to seconds: at tempo 120, beat 8 falls at 8 * 60 / 120 = 4 s, which is
        // refused in a sound of 4 s and accepted in one of 4.5 s. The end of the note is not
        // checked, so it may reach past the end of the sound.
        if (note.beat * 60.0 / definition.tempo >= definition.duration) {
            fail(notePath, "starts after the sound ends");
        }
        track.notes.push_back(std::move(note));
    }
    fields.finish();
    return track;
}

// ---- Top level --------------------------------------------------------------------------------

std::size_t lineOf(std::string_view text, std::size_t offset) {
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size()));
    return 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
}

Definition parseDocument(const Json& root, const std::string& name) {
    Fields fields(root, name);
    Definition definition;
    definition.name = name;

    if (const auto channels = fields.number("channels", 1.0, 2.0)) {
        // The range check lets 1.5 through, so whole values are checked apart.
        if (*channels != 1.0 && *channels != 2.0) {
            fail(fields.path("channels"), "expected 1 or 2");
        }
        definition.channels = static_cast<int>(*channels);
    }
    // Read before the bars and the tracks, as both use it to turn beats into seconds.
    fields.number("tempo", 20.0, 2000.0, definition.tempo);
    const auto bars = fields.number("bars", 1.0, 256.0);
    double beatsPerBar = 4.0;
    fields.number("beats_per_bar", 1.0, 16.0, beatsPerBar);
    const auto duration = fields.number("duration", 0.01, 120.0);
    if (bars && duration) {
        fail(name, "give either \"duration\" or \"bars\", not both");
    }
    if (bars) {
        // Eight bars of 4 beats at tempo 120 last 8 * 4 * 60 / 120 = 16 s. The number of bars need
        // not be whole.
        definition.duration = *bars * beatsPerBar * 60.0 / definition.tempo;
        // The same limit that a "duration" given directly has to meet.
        if (definition.duration > 120.0) {
            fail(fields.path("bars"), "the piece would last over 120 seconds");
        }
    } else if (duration) {
        definition.duration = *duration;
    } else {
        fail(fields.path("duration"), "missing (or give \"bars\" with \"tempo\")");
    }
    if (const Json* loop = fields.member("loop")) {
        if (!loop->IsBool()) {
            fail(fields.path("loop"), "expected true or false");
        }
        definition.loop = loop->GetBool();
    }
    fields.number("peak", -40.0, -1.0, definition.peakDb);
    fields.number("seam_fade", 0.0, 0.2, definition.seamFade);
    if (const auto seed = fields.number("seed", 0.0, 4294967295.0)) {
        // The upper limit is the largest 32-bit value, which a double holds exactly. A fraction is
        // dropped by the cast.
        definition.seed = static_cast<std::uint64_t>(*seed);
    }

    if (const Json* echo = fields.member("echo")) {
        Fields echoFields(*echo, fields.path("echo"));
        EchoSpec settings;
        echoFields.number("delay", 0.005, 2.0, settings.delay);
        echoFields.number("feedback", 0.0, 0.95, settings.feedback);
        echoFields.number("mix", 0.0, 2.0, settings.mix);
        echoFields.number("damping", 0.0, 0.95, settings.damping);
        echoFields.finish();
        // Storing the settings is what turns the effect on, so an empty "echo" object gives an
        // echo with default values. The reverb below works the same way.
        definition.echo = settings;
    }
    if (const Json* reverb = fields.member("reverb")) {
        Fields reverbFields(*reverb, fields.path("reverb"));
        ReverbSpec settings;
        reverbFields.number("decay", 0.1, 20.0, settings.decay);
        reverbFields.number("damping", 0.0, 0.95, settings.damping);
        reverbFields.number("predelay", 0.0, 0.5, settings.predelay);
        reverbFields.number("mix", 0.0, 2.0, settings.mix);
        reverbFields.number("width", 0.0, 1.0, settings.width);
        reverbFields.finish();
        definition.reverb = settings;
    }

    // Must come before the voices and tracks, which look their instruments up in this map.
    if (const Json* instruments = fields.member("instruments")) {
        if (!instruments->IsObject()) {
            fail(fields.path("instruments"), "expected an object of named instruments");
        }
        for (auto it = instruments->MemberBegin(); it != instruments->MemberEnd(); ++it) {
            const std::string key(it->name.GetString(), it->name.GetStringLength());
            // If a file uses the same instrument name twice, the later entry replaces the earlier
            // one.
            definition.instruments[key] =
                parseInstrument(it->value, fields.path("instruments") + "." + key);
        }
    }
    if (const Json* voices = fields.member("voices")) {
        if (!voices->IsArray()) {
            fail(fields.path("voices"), "expected an array");
        }
        for (rapidjson::SizeType i = 0; i < voices->Size(); ++i) {
            const std::string path = fields.path("voices") + "[" + std::to_string(i) + "]";
            Voice voice = parseVoice((*voices)[i], path, definition);
            // Tests the start alone, so a voice may still be sounding when the duration is over.
            if (voice.start >= definition.duration) {
                fail(path + ".start", "starts after the sound ends");
            }
            definition.voices.push_back(std::move(voice));
        }
    }
    if (const Json* tracks = fields.member("tracks")) {
        if (!tracks->IsArray()) {
            fail(fields.path("tracks"), "expected an array");
        }
        for (rapidjson::SizeType i = 0; i < tracks->Size(); ++i) {
            definition.tracks.push_back(parseTrack(
                (*tracks)[i], fields.path("tracks") + "[" + std::to_string(i) + "]", definition));
        }
    }
    // Stands after the last read of a top-level key. A new key must be read above this line, or
    // files that use it will be refused.
    fields.finish();

    // An empty track is accepted as long as a voice or another track has something to play.
    const bool anyNote = std::any_of(definition.tracks.begin(), definition.tracks.end(),
                                     [](const Track& track) { return !track.notes.empty(); });
    if (definition.voices.empty() && !anyNote) {
        fail(name, "no voices and no track notes: the sound would be silent");
    }
    return definition;
}

}  // namespace

Definition parseDefinition(std::string_view text, const std::string& name) {
    rapidjson::Document document;
    // Definitions may hold comments and trailing commas, which plain JSON forbids.
    constexpr unsigned kFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;
    document.Parse<kFlags>(text.data(), text.size());
    if (document.HasParseError()) {
        // Syntax errors are reported with a line, as in "beep:3: ...". Errors found later, in the
        // values, give the path of the key instead.
        throw DefinitionError(name + ":" + std::to_string(lineOf(text, document.GetErrorOffset())) +
                              ": " + rapidjson::GetParseError_En(document.GetParseError()));
    }
    // The document lives until this call returns, which keeps the references held by the readers
    // valid.
    return parseDocument(document, name);
}

// ---- File loading ----------------------------------------------------------------------------

Definition loadDefinition(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are in the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw DefinitionError(path.string() + ": cannot open");
    }
    std::ostringstream text;
    text << file.rdbuf();
    // The file name without folder and extension becomes the sound's name and the start of its
    // error messages: sounds/beep.json gives beep.
    return parseDefinition(text.str(), path.stem().string());
}

}  // namespace soundgen
