#pragma once

// CommonUtils: the game's shared static services, one source file per concern:
//   - CommonUtilsCipher.cpp: the string cipher, base64 and the encrypted resource readers
//   - CommonUtilsSettings.cpp: the system font, the sound and music switches, number and time
//     formats

#include <string>

namespace vantorelle {

class CommonUtils {
public:
    CommonUtils() = delete;

    // --- cipher and encrypted files -----------------------------------------------------------
    // The string cipher with the build's key: base64 of AES-256-CBC over the zero-filled text,
    // and back (cut at the first zero byte). Empty or undecodable input gives "".
    static std::string encrypt(const char* text);
    static std::string decrypt(const char* text);
    // The bare cipher step in place; `length` must be a positive multiple of 16, otherwise the
    // buffer is left as it is.
    static void encrypt(unsigned char* data, int length);
    static void decrypt(unsigned char* data, int length);
    // Plain base64 of a text's bytes, and back (cut at the first zero byte).
    static std::string base64Encrypt(const char* text);
    static std::string base64Decrypt(const char* text);

    // The level text of level number `level` (counted from 1) from the level archive, which is
    // first copied from the resources to the writable directory when no copy is there yet.
    // "" when the level is missing.
    static std::string getLevelInfo(int level);
    // The decrypted text of an encrypted resource found through the search paths; "" when the
    // file is missing or the name is empty.
    static std::string getBinFileContents(const char* path);

    // --- formatting and settings -----------------------------------------------------------
    // The one font of every system-font label, whatever the argument or the language.
    static std::string getSystemFont(bool bold);
    // The "Sound" and "Music" switches of the key-value store (true when absent); the setters
    // flush at once. They do not tell the audio service: callers do both.
    static bool getSoundAvailable();
    static void setSoundAvailable(bool available);
    static bool getMusicAvailable();
    static void setMusicAvailable(bool available);
    // A count in short form: 999999, 1m, 2b, 999t, and "..." beyond 999999999999999.
    static std::string formatNumber(unsigned long long n);
    // "hh:mm:ss" of whole seconds (hours take as many digits as they need); with `noHours` the
    // hours are dropped, not folded into the minutes. Negative durations count as 0.
    static std::string formatTime(long seconds, bool noHours);
    // Every button and switch action starts with it: "click" through the audio service.
    static void playClickSound();
};

}  // namespace vantorelle
