// tintarium-cli: inspects, renders, separates and writes ".prn" print rasters.
#include "cli/Cli.h"
#include "imageio/RefusalTexts.h"

#include <cstdio>
#include <exception>
#include <new>
#include <opencv2/core/utils/logger.hpp>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The tool reports every failure in its own words: OpenCV's log would only add its internals.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    try {
        std::vector<std::string> words(argv + 1, argv + argc);
        return RunCli(words);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tintarium-cli: %s\n", RefusalText::kOutOfMemory);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tintarium-cli: %s\n", e.what());
    } catch (...) {
        std::fputs("tintarium-cli: unexpected failure\n", stderr);
    }
    return 1;
}
