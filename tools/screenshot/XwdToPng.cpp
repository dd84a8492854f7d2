// xwd-to-png: turns an X window dump (standard input or a file) into a PNG file, so that
// screenshots taken with `xwd` can be shown and checked.
#include "tools/screenshot/XwdImage.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

// Reading through the stream buffer takes every byte up to the end, whitespace included.
std::vector<std::uint8_t> ReadAll(std::istream& in) {
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 is kept for a wrong argument count and 1 for every other failure.
    if (argc < 2 || argc > 3) {
        std::cerr << "Usage: xwd-to-png OUT.png [IN.xwd]   (reads standard input without IN)\n";
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    if (argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::cerr << "xwd-to-png: cannot open " << argv[2] << "\n";
            return 1;
        }
        bytes = ReadAll(in);
    } else {
        bytes = ReadAll(std::cin);
    }
    const XwdDecodeResult result = DecodeXwd(bytes);
    // An empty image is how DecodeXwd reports failure, and error then says why.
    if (result.image.empty()) {
        std::cerr << result.error << "\n";
        return 1;
    }
    try {
        // imwrite picks the format from the file name's extension, and it can fail either by
        // returning false or by throwing; both are reported the same way.
        if (!cv::imwrite(argv[1], result.image)) {
            std::cerr << "xwd-to-png: cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const cv::Exception& e) {
        std::cerr << "xwd-to-png: cannot write " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
