// maze-run-stats: runs a command several times and prints what each whole run cost, from its
// start to its exit: the wall time and the peak resident memory the kernel counted for it. The
// start-up targets (a headless start, a whole autoplay's memory, the window's first frame) are
// read from it by bench/report.
//
//   maze-run-stats RUNS COMMAND [ARGUMENT...]
//
// Prints one line: "runs N median_ms M min_ms A max_ms B peak_kb K" (K the largest peak of the
// runs). The command's output goes to /dev/null; a run that fails ends it with exit code 1.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    long peakKb = 0;
    bool ok = false;
};

Run runOnce(char** argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = 0;
    auto start = std::chrono::steady_clock::now();
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 2 ? std::atoi(argv[1]) : 0;
    if (runs < 1) {
        std::fprintf(stderr, "usage: maze-run-stats RUNS COMMAND [ARGUMENT...]\n");
        return 2;
    }
    std::vector<double> times;
    long peakKb = 0;
    for (int i = 0; i < runs; ++i) {
        Run run = runOnce(argv + 2);
        if (!run.ok) {
            std::fprintf(stderr, "maze-run-stats: %s did not run to a normal end\n", argv[2]);
            return 1;
        }
        times.push_back(run.ms);
        peakKb = std::max(peakKb, run.peakKb);
    }
    std::sort(times.begin(), times.end());
    std::size_t n = times.size();
    double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("runs %zu median_ms %.2f min_ms %.2f max_ms %.2f peak_kb %ld\n", n, median,
                times.front(), times.back(), peakKb);
    return 0;
}
