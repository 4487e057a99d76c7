#pragma once

// Player: the online player service, a class of static operations over process-wide state.
//   - the request channel (PlayerChannel.cpp): one encrypted POST per action, the wait overlay
//   - the server clock (PlayerClock.cpp): handshakes, "KeepHandshake", "ServerTimeScheduler"
//   - identity (PlayerIdentity.cpp): the IDCode, account ids and names, the identity check
//   - data sync (PlayerSync.cpp, PlayerItems.cpp): push and load with the update stamp, the
//     passed list, coins, lottery, share and rate items
//   - friends and avatars (PlayerFriends.cpp)
//
// Online failures are silent: nothing is shown, and a callback may not come at all (a server
// answer whose "status" is not "ok" gets none). Everything runs on the main thread; the HTTP
// client's workers only carry the transfers.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Image.h"
#include "game/online/Friend.h"

namespace vantorelle {

class Player {
public:
    Player() = delete;

    using Params = std::unordered_map<std::string, std::string>;
    // (success, body): on success the decrypted JSON text, valid only during the call; on
    // failure the empty string.
    using Callback = std::function<void(bool success, const char* body)>;

    // --- stored keys (info "Player"; the synchronised items also in "Sync" as pending) -------
    static constexpr const char* kIDCodeKey = "B6392476-6C89-4B3A-A3B2-99135B66129D";
    static constexpr const char* kGameCenterIdKey = "A70571B6-5347-4A7F-8C83-4488B3A3E07E";
    static constexpr const char* kGameCenterNameKey = "ACA5402A-3F42-4118-8533-8DA34C31C095";
    static constexpr const char* kFacebookIdKey = "EE83BCA2-0A2C-47B1-BB06-BE86E3E438ED";
    static constexpr const char* kFacebookNameKey = "E0C6AB45-55B7-4A2D-B994-B47958A7C637";
    static constexpr const char* kFacebookFlagKey = "A604225D-BCF3-4952-BED2-A9BDBE1F624F";
    static constexpr const char* kCoinKey = "C85E45E6-7AD1-4F07-B3EE-2EF57E32FFD5";
    static constexpr const char* kLotteryKey = "A14D032C-E506-45F5-803B-C072B96C697C";
    static constexpr const char* kRateKey = "FD579D40-E087-4D79-B3F1-30DDEDEE8C4D";
    static constexpr const char* kShareVersionKey = "F1D3FA6C-5DA0-430B-B7DF-42D998D23E6B";
    static constexpr const char* kShareTimeKey = "ED222664-0079-484E-BA3D-EED0BB5432B7";
    static constexpr const char* kFriendsKey = "E5F4A6F6-DF2B-4C5A-8EA2-93A6CFBCFC03";
    // The installation's own random id, sent as the device id when the host has none.
    static constexpr const char* kInstallationIdKey = "9D1C6E2B-4F0A-4B7E-8C35-71E2A9D04F68";
    // info "Sync"
    static constexpr const char* kUpdateKey = "FA31E03B-14EA-4FAE-A370-BCC94E5E2A90";
    // "1" while this install registers again after the server lost its player: the first load
    // then takes only the server's stamp, and everything local is pushed.
    static constexpr const char* kReRegisterKey = "5B8E0D47-2C61-4A93-9F1E-C4A7D3B62E05";

    static constexpr int kInitialCoins = 20;

    // --- the request channel ---------------------------------------------------------------
    // Posts `action` with the parameters and returns at once. `showWait` blocks the running
    // scene with the wait overlay until the response; `immediate` sends on a worker of its own
    // instead of the client's queue.
    static void connect(const char* action, const Params& params, Callback callback, bool showWait,
                        bool immediate);
    // The base URL actions are appended to as "<action>.do"; the build's setting by default.
    // A base without a trailing "/" gets one.
    static void setServerUrl(const std::string& url);
    static const std::string& getServerUrl();
    // A PEM file of the certificate authorities the server's HTTPS certificate must chain to,
    // for a server with a private authority; empty (the build's default unless set) trusts the
    // system's. Certificates are always verified.
    static void setServerCaFile(const std::string& path);

    // --- the server clock ------------------------------------------------------------------
    // Called by the shell at launch and on return to the foreground. Also connects the
    // progress store's passes to syncInfo (see attachToProgress).
    static void serverHandshake();
    // Called by the shell on going to the background: stops the clock.
    static void serverDisconnect();
    static void setServerTime(long seconds);
    // Whole seconds; 0 while no server time is known.
    static long getServerTime();

    // --- identity --------------------------------------------------------------------------
    static std::string getIDCode();
    static void setIDCode(std::string id);
    static std::string getGameCenterId();
    static void setGameCenterId(std::string id);
    static void setGCName(std::string name);
    static std::string getFacebookId();
    // A non-empty id also sets the Facebook flag and pushes it.
    static void setFacebookId(std::string id);
    static void setFBName(std::string name);
    static bool isFacebookNeverConnected();
    // The Facebook name, else the Game Center name, else the device name ("" here).
    static std::string getName();
    // The identity check, run after every successful handshake.
    static void me();
    // The device id "me" sends: the host's, or when the host has none the installation's own
    // random id, made once and kept.
    static std::string getDeviceId();
    // Account links, for hosts that sign in to those services (none on this platform).
    static void gcme();
    static void fbme();

    // --- data sync -------------------------------------------------------------------------
    // Records `value` as pending under `key` (when not empty), then pushes everything pending.
    static void syncInfo(std::string key, std::string value);
    static void loadInfo();
    // Makes every pass the progress store records push at once.
    static void attachToProgress();

    static int getCoins();
    // Adds `delta` (a gain is pushed when `sync`; spending never is). False when the balance
    // would go negative or was not stored.
    static bool changeCoins(int delta, bool sync);
    static bool isRate(std::string version);
    static bool isShare(std::string version);
    static bool setRateVersion(std::string version, bool sync);
    static bool setShareVersion(std::string version, bool sync);
    static long getLotteryTime();
    static bool setLotteryTime(long time, bool sync);
    // True when the last share lies less than a day before the server time (or never was).
    static bool isShareToday();
    static bool setShareTime(long time, bool sync);
    static std::string getServerUpdate();
    static void setServerUpdate(std::string update);

    // --- friends and avatars ---------------------------------------------------------------
    // The player first, then the stored friends in stored order.
    static std::vector<Friend> getFriends();
    // Each name must already be the base64 text of the display name.
    static void setFriends(std::vector<Friend> friends);
    static std::string getImageFile(std::string gameCenterId, std::string facebookId);
    // The picture of the accounts as pixels, read from getImageFile through the search paths;
    // empty when it cannot be read. The service deals in pixels only: the level map makes the
    // avatars' textures and sprites from them (game/map/PlayerAvatars.h).
    static engine::Image getImage(std::string gameCenterId, std::string facebookId);

    // --- the run ---------------------------------------------------------------------------
    // Forgets what lives for one run only (server clock, confirmed identity, requests marked
    // under way) and cancels the service's timers, as a new start of the process would.
    static void resetRunState();
};

}  // namespace vantorelle
