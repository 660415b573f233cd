// What the benchmarks share: the start of their main(), a clock, medians of repeated runs,
// the fixtures' folder and the printing of a figure beside its floor.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TApplication;
}

namespace bench {

// What a benchmark's main() starts with: the offscreen platform unless QT_QPA_PLATFORM names
// another, the program's engine set-up (so that no benchmark needs engine flags as root),
// the application, and the number of runs ("--repeat=N", at least 1; without it the
// benchmark's own number).
class TBenchMain {
public:
    TBenchMain(int& argc, char** argv, int defaultRepeat);
    ~TBenchMain();
    TBenchMain(const TBenchMain&) = delete;
    TBenchMain& operator=(const TBenchMain&) = delete;

    vcl::TApplication& App() { return *app_; }
    int Repeat() const { return repeat_; }
    // The fixtures' folder, as FixturesFolder finds it.
    std::string Fixtures() const;

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<vcl::TApplication> app_;
    int repeat_;
};

// Milliseconds since an arbitrary start, from a monotonic clock.
double NowMs();

// Runs a job once and returns how long it took, in milliseconds.
template <class Job> double TimeMs(Job&& job) {
    const double start = NowMs();
    job();
    return NowMs() - start;
}

double Median(std::vector<double> values);

// The floor of a folder's listing: lists the folder and reads what the listing says of each
// entry (its name and type), as plainly as C++ can. Returns the entries that are not folders,
// -1 when the folder cannot be read.
int TypedScan(const std::string& folder);

// The fixtures' folder: the first argument that is not an option, else the one the target
// bench_fixtures writes; ends the program with a hint when it does not hold the fixtures.
std::string FixturesFolder(int argc, char** argv);

// The value of "--name=value" among the arguments, or the fallback.
int IntOption(int argc, char** argv, const std::string& name, int fallback);

// Whether "--only=a,b,..." chooses a name among its kind (the looks, say, or the folders):
// true without that option, when the option names none of the kind, or when it names this
// one. So "--only=1s" runs every folder after a look of 1 s only.
bool Chosen(int argc, char** argv, const std::string& name, const std::vector<std::string>& kind);

// One line of a result table: the figure's median, its floor's median and their ratio, with
// the bar it has to meet (0: none). The figure's and the floor's runs are taken in pairs, one
// right after the other; the median of the pairs' ratios is printed beside it. No bar
// (0) prints "bar -". The unit is printed after the figures.
void PrintRow(const std::string& what, const std::vector<double>& figure,
              const std::vector<double>& floor, double bar, const char* unit = "ms");

// One line of a figure that has no floor of its own, with its share of a whole.
void PrintPart(const std::string& what, const std::vector<double>& part,
               const std::vector<double>& whole);

} // namespace bench
