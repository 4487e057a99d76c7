/*
 * Feeds short JSON definitions to the parser and checks both the values it produces and the
 * messages it fails with. The accepted definition also goes through placeVoices, which turns track
 * notes counted in beats into voices timed in seconds, so parsing and placing are checked
 * together. The rejected ones each hold a fault, and the test looks for the path or position of
 * that fault in the error text.
 */
#include "tools/soundgen/DefinitionParser.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/soundgen/Sequencer.h"

namespace soundgen {
namespace {

TEST(SoundgenDefinitionParser, ReadsVoicesInstrumentsAndTracks) {
    // Two comma-ended objects and the comment line are part of the test, since strict JSON would
    // refuse them.
    const Definition definition = parseDefinition(R"({
        // comments and trailing commas are allowed, for notes while tuning
        "channels": 2, "tempo": 120, "bars": 2, "loop": true, "peak": -6, "seed": 9,
        "reverb": { "decay": 1.5, "mix": 0.2 },
        "instruments": {
            "pad": { "wave": "saw", "attack": 0.5, "unison": 3, "detune": 10, "level": 0.5,
                     "filter": { "type": "lowpass", "cutoff": 800, "cutoff_end": 400 } },
        },
        "voices": [ { "instrument": "pad", "pitch": 220, "start": 1, "length": 0.5,
                      "level": 0.25, "pitch_end": "A2" } ],
        "tracks": [ { "instrument": "pad", "level": 0.5, "pan": -0.5,
                      "notes": [[0, 2, "C4 E4"], [4, 1, "G4", 0.5]] } ],
    })",
                                                  "sample");
    EXPECT_EQ(definition.name, "sample");
    EXPECT_EQ(definition.channels, 2);
    EXPECT_TRUE(definition.loop);
    EXPECT_DOUBLE_EQ(definition.duration, 4.0);  // 2 bars of 4 beats at 120 per minute
    EXPECT_DOUBLE_EQ(definition.peakDb, -6.0);
    // Stops here when the reverb is absent, because the next lines dereference the optional.
    ASSERT_TRUE(definition.reverb.has_value());
    EXPECT_DOUBLE_EQ(definition.reverb->decay, 1.5);
    // The text gives no predelay, so the struct's own default must remain. Comparing with a fresh
    // ReverbSpec keeps this true if the default changes.
    EXPECT_DOUBLE_EQ(definition.reverb->predelay, ReverbSpec{}.predelay);

    // A voice starts from its instrument and overrides only what it names.
    ASSERT_EQ(definition.voices.size(), 1u);
    const Voice& voice = definition.voices[0];
    EXPECT_EQ(voice.timbre.wave, Wave::Saw);
    EXPECT_EQ(voice.timbre.unison, 3);
    // The voice's own level replaces the instrument's 0.5; multiplying the two would give 0.125.
    EXPECT_DOUBLE_EQ(voice.timbre.level, 0.25);
    EXPECT_DOUBLE_EQ(voice.timbre.filter.cutoffEnd, 400.0);
    // Note names become frequencies in Hz: A2 is two octaves below A4 at 440, so 440 / 4 = 110.
    EXPECT_NEAR(voice.pitchEnd, 110.0, 1e-9);

    // Track notes become one voice per pitch, in seconds, with the track's level and pan.
    const std::vector<Voice> placed = placeVoices(definition);
    // The explicit voice comes first, followed by C4 and E4 from the chord and then G4, which
    // makes four.
    ASSERT_EQ(placed.size(), 4u);
    // Equal temperament from A4 = 440: C4 is nine semitones lower, 440 * 2^(-9/12), and E4 five
    // lower, 440 * 2^(-5/12).
    EXPECT_NEAR(placed[1].pitch, 261.6256, 1e-3);
    EXPECT_NEAR(placed[2].pitch, 329.6276, 1e-3);
    // At 120 beats per minute a beat lasts 0.5 s, so the chord's 2 beats hold for 1 s and the note
    // on beat 4 starts at 2 s.
    EXPECT_DOUBLE_EQ(placed[2].gate, 1.0);
    EXPECT_DOUBLE_EQ(placed[3].start, 2.0);
    EXPECT_DOUBLE_EQ(placed[3].velocity, 0.5);
    // Instrument level 0.5 times track level 0.5 gives 0.25. The note's own 0.5 stays apart in
    // `velocity`; folding it in here would give 0.125.
    EXPECT_DOUBLE_EQ(placed[3].timbre.level, 0.25);
    EXPECT_DOUBLE_EQ(placed[3].timbre.pan, -0.5);
}

// Each broken definition must fail with a message that points at the fault.
TEST(SoundgenDefinitionParser, RejectsBrokenDefinitionsWithThePlaceOfTheFault) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\n\"duration\": 1,\n\"voices\": [\n}", "t:4:"},
        {R"({"duration": 1, "voices": [{"pitch": 440, "lenght": 1}]})",
         "t.voices[0].lenght: unknown key"},
        {R"({"duration": 1, "voices": [{"wave": "sqare", "pitch": 440}]})",
         "t.voices[0].wave: unknown wave \"sqare\""},
        {R"({"duration": 1, "voices": [{"pitch": "H4"}]})", "t.voices[0].pitch: unknown note"},
        {R"({"duration": 1, "voices": [{"pitch": 30000}]})", "t.voices[0].pitch: 30000 Hz"},
        {R"({"duration": 1, "voices": [{"length": 0.5}]})", "t.voices[0].pitch: missing"},
        {R"({"duration": 1, "voices": [{"pitch": 440, "release": 0}]})",
         "t.voices[0].release: 0 is outside"},
        {R"({"duration": 1, "voices": [{"pitch": 440, "start": 1}]})",
         "t.voices[0].start: starts after the sound ends"},
        {R"({"duration": 1, "voices": [{"pitch": 440, "unison": 2.5}]})",
         "t.voices[0].unison: expected a whole number"},
        {R"({"duration": 1, "voices": [{"pitch": 440, "filter": {"cutoff": 100}}]})",
         "t.voices[0].filter.type: missing"},
        {R"({"duration": 1, "voices": [{"pitch": 440, "instrument": "organ"}]})",
         "t.voices[0].instrument: no instrument \"organ\""},
        {R"({"voices": [{"pitch": 440}]})", "t.duration: missing"},
        {R"({"duration": 1, "bars": 1, "voices": [{"pitch": 440}]})", "not both"},
        {R"({"duration": 1, "channels": 3, "voices": [{"pitch": 440}]})",
         "t.channels: 3 is outside"},
        {R"({"duration": 1, "echo": {"feedback": 1}, "voices": [{"pitch": 440}]})",
         "t.echo.feedback: 1 is outside"},
        {R"({"duration": 1})", "the sound would be silent"},
        {R"({"duration": 1, "instruments": {"a": {}}, "tracks": [{"notes": []}]})",
         "t.tracks[0].instrument: missing"},
        {R"({"duration": 1, "instruments": {"a": {}},
             "tracks": [{"instrument": "a", "notes": [[0, 1, "C4 X4"]]}]})",
         "t.tracks[0].notes[0]: unknown note \"X4\""},
        {R"({"duration": 1, "tempo": 60, "instruments": {"a": {}},
             "tracks": [{"instrument": "a", "notes": [[1, 1, "C4"]]}]})",
         "t.tracks[0].notes[0]: starts after the sound ends"},
        {R"({"duration": 1, "instruments": {"a": {}},
             "tracks": [{"instrument": "a", "notes": [[0, 0, "C4"]]}]})",
         "beats must be a number above 0"},
    };
    for (const auto& c : cases) {
        try {
            parseDefinition(c.text, "t");
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const DefinitionError& error) {
            // Only DefinitionError is caught, so an exception of an unrelated type leaves the loop
            // and fails the test.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << "message: " << error.what() << "\nexpected: " << c.message;
        }
    }
}

TEST(SoundgenDefinitionParser, MissingFileIsAnError) {
    // An unreadable path raises the same type as a broken definition, so a caller can handle both
    // with one catch.
    EXPECT_THROW(loadDefinition("/nonexistent/soundgen/none.json"), DefinitionError);
}

}  // namespace
}  // namespace soundgen
