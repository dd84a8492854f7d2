// tintarium-icon: writes the application icon for installation, from the same drawing the
// window uses: `svg OUT.svg` writes the scalable icon, `png SIZE OUT.png` a SIZE x SIZE one.
#include "app/AppIcon.h"

#include <opencv2/imgcodecs.hpp>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

int Usage() {
    std::fputs("Usage: tintarium-icon svg OUT.svg\n"
               "       tintarium-icon png SIZE OUT.png   (SIZE from 16 to 1024)\n",
               stderr);
    return 2;
}

int WriteSvg(const std::string& sPath) {
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out << InkDiscsIconSvg(256);
    out.close();
    if (!out) {
        std::fprintf(stderr, "tintarium-icon: cannot write %s\n", sPath.c_str());
        return 1;
    }
    return 0;
}

int WritePng(const std::string& sSize, const std::string& sPath) {
    int nSize = 0;
    const auto [pEnd, ec] = std::from_chars(sSize.data(), sSize.data() + sSize.size(), nSize);
    if (ec != std::errc() || pEnd != sSize.data() + sSize.size() || nSize < 16 || nSize > 1024)
        return Usage();
    PixelSurface icon = DrawInkDiscsIcon(nSize);
    // Pixels are B, G, R, A bytes in memory: the channel order the image codecs write from.
    const cv::Mat image(icon.height, icon.width, CV_8UC4, icon.pixels.data(),
                        static_cast<std::size_t>(icon.stride) * 4);
    try {
        if (cv::imwrite(sPath, image)) return 0;
    } catch (const cv::Exception&) {
    }
    std::fprintf(stderr, "tintarium-icon: cannot write %s\n", sPath.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string sKind = argc > 1 ? argv[1] : "";
    if (sKind == "svg" && argc == 3) return WriteSvg(argv[2]);
    if (sKind == "png" && argc == 4) return WritePng(argv[2], argv[3]);
    return Usage();
}
