#include "bench/bench_support.h"

#include "vcl/application.h"
#include "vcl/browser/qtwebengine.h"

#include <QByteArray>
#include <QtGlobal>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench {

TBenchMain::TBenchMain(int& argc, char** argv, int defaultRepeat)
    : argc_(argc), argv_(argv),
      repeat_(std::max(1, IntOption(argc, argv, "repeat", defaultRepeat))) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    // The engine starts as the program starts it (its flags, as root the sandbox's, the help
    // files' scheme), also in a benchmark without panes: the set-up is otherwise a start-up
    // step of the panes' engine, which finds nothing left to add where both run.
    vcl::PrepareEngine();
    app_ = std::make_unique<vcl::TApplication>(argc, argv);
}

TBenchMain::~TBenchMain() = default;

std::string TBenchMain::Fixtures() const {
    return FixturesFolder(argc_, argv_);
}

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int TypedScan(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return -1;
    int entries = 0;
    while (const dirent* e = readdir(dir))
        if (e->d_type != DT_DIR && e->d_name[0] != '\0')
            ++entries;
    closedir(dir);
    return entries;
}

std::string FixturesFolder(int argc, char** argv) {
    std::string folder = KELMORA_BENCH_FIXTURES;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') {
            folder = argv[i];
            break;
        }
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(folder, ec);
    if (!std::filesystem::is_directory(root / "pages-1", ec)) {
        std::fprintf(stderr,
                     "%s holds no fixtures; write them first with the target bench_fixtures,\n"
                     "or with: python3 bench/make_fixtures.py %s\n",
                     root.c_str(), root.c_str());
        std::exit(2);
    }
    return root.string();
}

int IntOption(int argc, char** argv, const std::string& name, int fallback) {
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(prefix, 0) == 0)
            return std::atoi(arg.c_str() + prefix.size());
    }
    return fallback;
}

bool Chosen(int argc, char** argv, const std::string& name, const std::vector<std::string>& kind) {
    std::vector<std::string> named;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--only=", 0) != 0)
            continue;
        std::string list = arg.substr(7) + ",";
        for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos;
             at = comma + 1)
            named.push_back(list.substr(at, comma - at));
    }
    auto names = [&](const std::string& n) {
        return std::find(named.begin(), named.end(), n) != named.end();
    };
    return !std::any_of(kind.begin(), kind.end(), names) || names(name);
}

void PrintRow(const std::string& what, const std::vector<double>& figure,
              const std::vector<double>& floor, double bar, const char* unit) {
    const double f = Median(figure);
    const double base = Median(floor);
    const double ratio = base > 0 ? f / base : 0;
    std::vector<double> paired;
    for (size_t i = 0; i < figure.size() && i < floor.size(); ++i)
        if (floor[i] > 0)
            paired.push_back(figure[i] / floor[i]);
    std::printf("%-48s %9.2f %s   floor %9.2f %s   ratio %5.2f (paired %5.2f)", what.c_str(), f,
                unit, base, unit, ratio, Median(paired));
    if (bar > 0)
        std::printf("   bar %.2f %s", bar, ratio <= bar ? "met" : "MISSED");
    else
        std::printf("   bar -");
    std::printf("\n");
    std::fflush(stdout);
}

void PrintPart(const std::string& what, const std::vector<double>& part,
               const std::vector<double>& whole) {
    const double p = Median(part);
    const double w = Median(whole);
    std::printf("%-48s %9.2f ms   (%4.1f%% of the handler)\n", what.c_str(), p,
                w > 0 ? 100 * p / w : 0);
    std::fflush(stdout);
}

} // namespace bench
