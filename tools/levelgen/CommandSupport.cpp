/*
 * Carries the plumbing that the subcommands lean on: line input, whole-file output, number
 * parsing, error lines and a thread pool. Failures are printed to stderr where they happen and
 * come back as an empty optional or false, so a caller only has to stop. runParallel hands out
 * item numbers through a shared atomic counter, and its calling thread either works too or draws
 * the progress bar.
 */
#include "tools/levelgen/CommandSupport.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

namespace vantorelle::levelgen {
namespace {

void drawProgress(const char* label, std::size_t done, std::size_t count,
                  std::chrono::steady_clock::duration elapsed) {
    constexpr int kBarWidth = 30;
    // With 10 of 40 items done this gives 10 * 30 / 40 = 7 hashes and 23 dashes; zero items count
    // as a full bar and avoid the division.
    const int filled = count == 0 ? kBarWidth : static_cast<int>(done * kBarWidth / count);
    std::string bar(filled, '#');
    bar.resize(kBarWidth, '-');
    char estimate[64] = "";
    if (done > 0 && done < count) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        // Assumes the remaining items take as long on average as the finished ones: 30 of 120 done
        // in 60 s gives 60 * 90 / 30 = 180 s, shown as 3m00s.
        const long long left = static_cast<long long>(seconds * (count - done) / done);
        std::snprintf(estimate, sizeof estimate, "  about %lldm%02llds left", left / 60, left % 60);
    }
    // The carriage return redraws the same terminal line, and the erase sequence at the end
    // removes what a longer earlier text left behind.
    std::fprintf(stderr, "\r%s [%s] %zu/%zu%s\033[K", label, bar.c_str(), done, count, estimate);
    std::fflush(stderr);
}

}  // namespace

std::optional<std::vector<std::string>> readLines(const std::string& path) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file) {
            std::cerr << "levelgen: cannot read " << path << "\n";
            return std::nullopt;
        }
        in = &file;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(*in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    // A normal end of file also stops getline with the fail bit set, so only the bad bit tells a
    // real read error.
    if (in->bad()) {
        std::cerr << "levelgen: error reading " << path << "\n";
        return std::nullopt;
    }
    return lines;
}

bool writeFileAtomically(const std::string& path, const std::string& text) {
    // The temporary lies beside the target, so the rename stays within one directory and an
    // existing file is kept until the new text is complete.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the test brings out errors of buffered data; the block then closes the
        // file ahead of the rename.
        out.flush();
        if (!out) {
            std::cerr << "levelgen: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "levelgen: cannot write " << path << "\n";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<long long> numberOption(const std::string& name, const std::string& value,
                                      long long low, long long high) {
    std::size_t used = 0;
    long long number = 0;
    try {
        number = std::stoll(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Text that is no number or overflows ends with `used` at 0, and "12x" stops at 2 of 3
    // characters, so both are refused here.
    if (used == 0 || used != value.size() || number < low || number > high) {
        std::cerr << "levelgen: " << name << " needs a whole number from " << low << " to " << high
                  << ", got '" << value << "'\n";
        return std::nullopt;
    }
    return number;
}

void reportLine(const std::string& file, std::size_t line, const std::string& message) {
    std::cerr << file << ":" << line << ": " << message << "\n";
}

int defaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

void runParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work,
                 const char* label) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    auto worker = [&] {
        for (std::size_t item = next++; item < count; item = next++) {
            work(item);
            ++done;
        }
    };
    // Counts the calling thread, hence the pool loop starts at 1; there are no more threads than
    // items, but at least one.
    const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(jobs, count));
    std::vector<std::thread> pool;
    for (std::size_t at = 1; at < threads; ++at) {
        pool.emplace_back(worker);
    }
    const bool showProgress = label != nullptr && isatty(STDERR_FILENO) != 0;
    if (!showProgress) {
        worker();
    } else {
        // The calling thread draws the bar; one more worker takes its place.
        pool.emplace_back(worker);
        const auto start = std::chrono::steady_clock::now();
        // `done` counts finished items, whereas `next` runs ahead to items merely taken, so the
        // bar waits for the work itself.
        while (done < count) {
            drawProgress(label, done, count, std::chrono::steady_clock::now() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        drawProgress(label, count, count, std::chrono::steady_clock::now() - start);
        std::fputc('\n', stderr);
    }
    // The workers hold references to the local counters and to `work`, so all must be joined
    // before returning.
    for (std::thread& thread : pool) {
        thread.join();
    }
}

}  // namespace vantorelle::levelgen
