#pragma once

// CommonUtils: the game's shared static services, one source file per concern:
//   - CommonUtilsCipher.cpp: the string cipher, base64 and the encrypted resource readers
//   - CommonUtilsSettings.cpp: the system font, the sound and music switches, number and time
//     formats
//   - CommonUtilsDevice.cpp: device and sharing services through the host app, tall-screen
//     margins
//   - CommonUtilsAnimation.cpp: frame-sequence animations through the animation cache

#include <functional>
#include <string>

#include "engine/core/Geometry.h"

namespace engine {
class Animate;
}  // namespace engine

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
    // The clue aids, stored beside them (false when absent): finished clues drawn dimmed, and
    // the over-count and error marks shown by a shape as well as by colour.
    static bool getFinishedCluesDimmed();
    static void setFinishedCluesDimmed(bool dimmed);
    static bool getMarksByShape();
    static void setMarksByShape(bool shapes);
    // A count in short form: 999999, 1m, 2b, 999t, and "..." beyond 999999999999999.
    static std::string formatNumber(unsigned long long n);
    // "hh:mm:ss" of whole seconds (hours take as many digits as they need); with `noHours` the
    // hours are dropped, not folded into the minutes. Negative durations count as 0.
    static std::string formatTime(long seconds, bool noHours);
    // Every button and switch action starts with it: "click" through the audio service.
    static void playClickSound();

    // --- device and sharing services -------------------------------------------------------
    // Calls of the host app's utility class, looked up on every use; a missing method gives the
    // fallback named here. Main thread only.
    // Opens the game's store page ("skipMarket"); true, also when the host cannot.
    static bool rateUs();
    // The host's app version ("getVersion"); "1.0" when the host does not tell.
    static std::string getAppVersion();
    // The host's device identifier ("getMobileId"), the same on every run; "" when the host
    // does not tell.
    static std::string getDeviceUID();
    // No device name on this platform: "".
    static std::string getDeviceName();
    static void copyToPasteboard(std::string text);
    // Shares `text` immediately followed by the build's share link ("appShare"). The position,
    // the callback and the flag serve platforms with a share sheet of their own: the callback
    // is never called here.
    static void share(engine::Vec2 position, std::string text, std::function<void()> callback,
                      bool flag);
    // Services of other platforms; none exists here.
    static bool canShareToApp();
    static bool canFeedback();
    static void feedback();
    static bool appInstalledRegist();
    static bool needRateUs();
    static bool newVersionNeedShare();
    static void newVersionShared();
    static void scheduleLocalNotification();
    static void scheduleLocalNotificationOnce(std::string key, std::string text, int seconds);
    static void cancelLocalNotification(std::string key);
    // A tall screen: the frame's width / height above 1.8 or below 0.55 (either orientation).
    // Not tall while the frame has no size.
    static bool designiPhoneX();
    // The space kept free at the top of a tall screen: 90 design points, else 0.
    static float designMarginTop();
    static float designMarginTopCompact();
    static float designMarginBottom();

    // --- toast -----------------------------------------------------------------------------
    // A short message over the running scene (CommonUtilsToast.cpp) for `seconds`, gone early
    // when tapped; the tap then goes on to what lies below. One toast at a time: a new one
    // replaces the one shown. Nothing happens while no scene runs.
    static void showMsg(const std::string& text, float seconds);

    // --- frame-sequence animation (CommonUtilsAnimation.cpp) -------------------------------
    // A new animate action over the frames "<prefix>_1.png" to "<prefix>_<count>.png", each
    // shown `delay` seconds; with `pingPong` (and at least 3 frames) the frames count-1 down to
    // 2 follow, so the sequence loops smoothly. The animation is built once and kept in the
    // animation cache under "<prefix>_<count>_<delay>_<pingPong>" (written to `key` when
    // given) until removeFSAnimate. Frames missing from the loaded sheets are left out; null,
    // with nothing cached, when none of them is there.
    static engine::Animate* createFSAnimate(const char* prefix, int count, float delay,
                                            bool pingPong, std::string* key = nullptr);
    static void removeFSAnimate(std::string key);
};

}  // namespace vantorelle
