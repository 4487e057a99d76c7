package com.vantorelle.game;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.security.SecureRandom;
import java.util.HexFormat;
import java.util.regex.Pattern;

/**
 * The Java host: loads the game library with System.loadLibrary, answers its host calls (RoDevaz,
 * AppActivity) and runs the game in a window or offscreen, optionally playing an input script, with
 * the desktop host's options and its keys. The game runs on this thread; videos run on its
 * frames and report from another.
 */
public final class Main {
    private static final Pattern DEVICE_ID = Pattern.compile("[0-9a-f]{32}");
    private static final String DEVICE_ID_FILE = "mobile-id";
    private static final long OFFSCREEN_FRAMES = 600;

    private static final class Options {
        int width = 1080;
        int height = 1920;
        float scale = 0;
        String language = "";
        String resources = System.getProperty("vantorelle.res", "");
        String data = "";
        String server = "";
        boolean offscreen;
        long frames;
        String screenshot = "";
        String script = "";
        String shots = ".";
        boolean noVideos;
        double videoLoad = 1.5;
        double videoLength = 5;
        String deviceId = "";
    }

    private Main() {}

    public static void main(String[] args) {
        Options options;
        try {
            options = parse(args);
        } catch (IllegalArgumentException bad) {
            System.err.println("vantorelle-jvm: " + bad.getMessage());
            System.exit(2);
            return;
        }
        if (options == null) {
            System.out.print(usage());
            return;
        }
        System.exit(run(options));
    }

    private static int run(Options options) {
        if (options.resources.isEmpty()
                || !(Files.exists(Paths.get(options.resources, "hd", "texture.plist"))
                        || Files.exists(Paths.get(options.resources, "fhd", "texture.plist")))) {
            System.err.println("vantorelle-jvm: no game resources"
                    + (options.resources.isEmpty() ? "" : " in " + options.resources)
                    + " (give --res DIR)");
            return 1;
        }
        Path data = options.data.isEmpty() ? defaultDataDirectory() : Paths.get(options.data);
        if (data == null) {
            System.err.println(
                    "vantorelle-jvm: no data folder: set $XDG_DATA_HOME or $HOME, or give --data");
            return 1;
        }
        data = data.toAbsolutePath();
        String deviceId = options.deviceId;
        if (deviceId.isEmpty()) {
            try {
                deviceId = loadOrCreateDeviceId(data);
            } catch (IOException failed) {
                System.err.println("vantorelle-jvm: no device identifier: " + failed.getMessage());
            }
        }

        System.loadLibrary("vantorelle");
        NativeHost.load();
        AppActivity activity = new AppActivity();
        SimulatedVideos videos = new SimulatedVideos(
                activity, !options.noVideos, options.videoLoad, options.videoLength);
        boolean scripted = !options.script.isEmpty();
        String error = NativeHost.prepare(
                videos, options.script, options.shots, options.offscreen, options.screenshot);
        if (error != null) {
            System.err.println("vantorelle-jvm: " + error);
            return 2;
        }
        RoDevaz.attach(deviceId, videos);
        long frames = options.frames;
        if (options.offscreen && !scripted && frames == 0) {
            frames = OFFSCREEN_FRAMES;
        }
        float scale = options.scale > 0 ? options.scale
                : options.offscreen     ? 0.5f
                                        : 960f / options.height;
        int code =
                activity.start(Paths.get(options.resources).toAbsolutePath().normalize().toString(),
                        data.toString(), options.width, options.height, options.offscreen, scale,
                        frames, options.language, options.server);
        boolean screenshotsFailed = NativeHost.finish();
        videos.stop();
        if (scripted && screenshotsFailed && code == 0) {
            code = 1;
        }
        return code;
    }

    /** The desktop host's place: $XDG_DATA_HOME/vantorelle, else ~/.local/share/vantorelle. */
    private static Path defaultDataDirectory() {
        String dataHome = System.getenv("XDG_DATA_HOME");
        if (dataHome != null && Paths.get(dataHome).isAbsolute()) {
            return Paths.get(dataHome, "vantorelle");
        }
        String home = System.getenv("HOME");
        return home == null || home.isEmpty() ? null
                                              : Paths.get(home, ".local", "share", "vantorelle");
    }

    /**
     * The device identifier kept in the data folder (the desktop host's file and form: 32 hex
     * digits), made on first use. The same on every run, so the game's info tokens hold.
     */
    static String loadOrCreateDeviceId(Path directory) throws IOException {
        Path file = directory.resolve(DEVICE_ID_FILE);
        if (Files.exists(file)) {
            String text = Files.readString(file, StandardCharsets.US_ASCII).strip();
            if (DEVICE_ID.matcher(text).matches()) {
                return text;
            }
        }
        Files.createDirectories(directory);
        byte[] bytes = new byte[16];
        new SecureRandom().nextBytes(bytes);
        String id = HexFormat.of().formatHex(bytes);
        Path temporary = Files.createTempFile(directory, DEVICE_ID_FILE, ".tmp");
        Files.writeString(temporary, id + "\n", StandardCharsets.US_ASCII);
        Files.move(temporary, file, StandardCopyOption.ATOMIC_MOVE,
                StandardCopyOption.REPLACE_EXISTING);
        return id;
    }

    // clang-format 14 does not know the arrow form of switch and breaks its indentation.
    // clang-format off
    private static Options parse(String[] args) {
        Options options = new Options();
        for (int i = 0; i < args.length; ++i) {
            String arg = args[i];
            switch (arg) {
                case "--help", "-h" -> {
                    return null;
                }
                case "--offscreen" -> options.offscreen = true;
                case "--no-videos" -> options.noVideos = true;
                default -> {
                    if (i + 1 >= args.length || !arg.startsWith("--")) {
                        throw new IllegalArgumentException(arg.startsWith("--")
                                ? arg + " needs a value" : "unknown argument '" + arg + "' (see --help)");
                    }
                    String value = args[++i];
                    switch (arg) {
                        case "--frame" -> {
                            String[] parts = value.split("x");
                            try {
                                options.width = Integer.parseInt(parts[0]);
                                options.height = Integer.parseInt(parts[1]);
                            } catch (RuntimeException bad) {
                                options.width = 0;
                            }
                            if (parts.length != 2 || options.width <= 0 || options.height <= 0) {
                                throw new IllegalArgumentException(
                                        "--frame takes WIDTHxHEIGHT in pixels, e.g. 1080x1920, not '" + value + "'");
                            }
                        }
                        case "--scale" -> options.scale = (float) number(arg, value, 0, 4);
                        case "--lang" -> {
                            if (!value.equals("en") && !value.equals("zh")) {
                                throw new IllegalArgumentException("--lang takes en or zh");
                            }
                            options.language = value;
                        }
                        case "--res" -> options.resources = value;
                        case "--data" -> options.data = value;
                        case "--server" -> options.server = value;
                        case "--frames" -> options.frames = (long) number(arg, value, 0, Long.MAX_VALUE);
                        case "--screenshot" -> options.screenshot = value;
                        case "--script" -> options.script = value;
                        case "--shots" -> options.shots = value;
                        case "--video-load" -> options.videoLoad = number(arg, value, -1, 3600);
                        case "--video-length" -> options.videoLength = number(arg, value, -1, 3600);
                        case "--device-id" -> options.deviceId = value;
                        default -> throw new IllegalArgumentException("unknown option " + arg + " (see --help)");
                    }
                }
            }
        }
        return options;
    }
    // clang-format on

    private static double number(String option, String value, double above, double most) {
        try {
            double n = Double.parseDouble(value);
            if (n > above && n <= most) {
                return n;
            }
        } catch (NumberFormatException ignored) {
            // reported below
        }
        throw new IllegalArgumentException(option + " takes a number above " + above + " and at most " + most);
    }

    private static String usage() {
        return String.join("\n",
                "usage: vantorelle-jvm [options]",
                "The game library run by the Java host: host calls cross JNI.",
                "  --offscreen            no window; stops after 600 frames, or at the script's end",
                "  --frame WxH            the phone's frame in pixels (1080x1920)",
                "  --scale S              window size = frame x S",
                "  --lang en|zh           the device language (default: the system's)",
                "  --res DIR              the game resources (build/res)",
                "  --data DIR             the data folder ($XDG_DATA_HOME/vantorelle)",
                "  --server URL           the game server",
                "  --frames N             stop after N frames",
                "  --screenshot FILE      the last frame as PNG",
                "  --script FILE          play input steps (see the desktop host's --help)",
                "  --shots DIR            where the script's screenshots go (.)",
                "  --no-videos            no rewarded video is ever ready",
                "  --video-load S         seconds until a simulated video is ready (1.5)",
                "  --video-length S       seconds a simulated video plays (5)",
                "  --device-id ID         answer getMobileId with ID instead of the data folder's",
                "");
    }
}
