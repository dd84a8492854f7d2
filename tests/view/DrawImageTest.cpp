// Drawing OpenCV images through the view's bitmap header: strides, channel order, halftone
// shrinking, refusals, and converting DIB sections back to images.
#include "platform/gdi/GreyBitmapInfo.h"
#include "view/PlatformUI.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {
constexpr COLORREF kBack = RGB(19, 27, 38);

// A 32-bit memory DC of the given size, filled with kBack, to draw images onto.
class MemoryTarget {
public:
    MemoryTarget(int nWidth, int nHeight) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, nWidth, nHeight);
        m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(0, 0, nWidth, nHeight, kBack);
    }
    CDC* dc() { return &m_dc; }
    COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }

private:
    CDC m_dc;
    CBitmap m_bitmap;
};

// The colour of pixel (x, y) of a 1-, 3- or 4-channel 8-bit image as the screen should show it.
COLORREF Expected(const cv::Mat& image, int x, int y) {
    const uchar* p = image.ptr<uchar>(y) + static_cast<std::size_t>(x) * image.channels();
    if (image.channels() == 1) return RGB(p[0], p[0], p[0]);
    return RGB(p[2], p[1], p[0]); // bytes run blue, green, red
}

// Distinct bytes in every position, so that a shear or a channel swap shows.
cv::Mat PatternImage(int nWidth, int nHeight, int nChannels) {
    cv::Mat image(nHeight, nWidth, CV_8UC(nChannels));
    for (int y = 0; y < nHeight; ++y) {
        uchar* p = image.ptr<uchar>(y);
        for (int i = 0; i < nWidth * nChannels; ++i)
            p[i] = static_cast<uchar>(1 + 37 * y + 11 * i);
    }
    return image;
}

// The same pixels as a region of a wider image, so that its rows are not laid out as DIB rows.
cv::Mat AsRegion(const cv::Mat& image) {
    cv::Mat wide(image.rows, image.cols + 7, image.type(), cv::Scalar::all(250));
    cv::Mat region = wide(cv::Rect(3, 0, image.cols, image.rows));
    image.copyTo(region);
    return region;
}

struct ReleaseIplImage {
    void operator()(IplImage* p) const { cvReleaseImage(&p); }
};
using ImagePtr = std::unique_ptr<IplImage, ReleaseIplImage>;
} // namespace

TEST(DrawImage, GreyWidthFiveGoesThroughTheGreyRamp) {
    PlatformUI view;
    MemoryTarget target(5, 3);
    const cv::Mat image = PatternImage(5, 3, 1);
    view.DrawImage(target.dc(), CRect(0, 0, 5, 3), image);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.At(x, y), Expected(image, x, y)) << x << "," << y;
}

struct StrideCase {
    int nWidth;
    int nChannels;
    bool bRegion; // rows wider than the pixels: drawn through a copy
};
void PrintTo(const StrideCase& c, std::ostream* os) {
    *os << c.nWidth << " wide, " << c.nChannels << " channels" << (c.bRegion ? ", region" : "");
}

class DrawImageStride : public testing::TestWithParam<StrideCase> {};

TEST_P(DrawImageStride, DrawsEveryPixelWithoutShearInBlueGreenRedOrder) {
    const StrideCase c = GetParam();
    constexpr int kHeight = 4;
    const cv::Mat pattern = PatternImage(c.nWidth, kHeight, c.nChannels);
    const cv::Mat image = c.bRegion ? AsRegion(pattern) : pattern;
    PlatformUI view;
    MemoryTarget target(c.nWidth + 2, kHeight + 2);
    view.DrawImage(target.dc(), CRect(1, 1, 1 + c.nWidth, 1 + kHeight), image);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < c.nWidth; ++x)
            ASSERT_EQ(target.At(1 + x, 1 + y), Expected(pattern, x, y)) << x << "," << y;
    // Nothing outside the destination.
    for (int x = 0; x < c.nWidth + 2; ++x) {
        EXPECT_EQ(target.At(x, 0), kBack);
        EXPECT_EQ(target.At(x, kHeight + 1), kBack);
    }
}

std::vector<StrideCase> StrideCases() {
    std::vector<StrideCase> cases;
    for (int nChannels : {1, 3, 4})
        for (int nWidth = 1; nWidth <= 5; ++nWidth)
            for (bool bRegion : {false, true})
                cases.push_back({nWidth, nChannels, bRegion});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(WidthsAndChannels, DrawImageStride, testing::ValuesIn(StrideCases()),
                         [](const testing::TestParamInfo<StrideCase>& info) {
                             return "Width" + std::to_string(info.param.nWidth) + "Channels" +
                                    std::to_string(info.param.nChannels) +
                                    (info.param.bRegion ? "Region" : "Whole");
                         });

TEST(DrawImage, ShrinkingAveragesAndRestoresTheStretchMode) {
    PlatformUI view;
    MemoryTarget target(1, 1);
    target.dc()->SetStretchBltMode(COLORONCOLOR);
    cv::Mat image(2, 4, CV_8UC1, cv::Scalar(0));
    image.colRange(2, 4).setTo(200);
    view.DrawImage(target.dc(), CRect(0, 0, 1, 1), image);
    EXPECT_NEAR(GetRValue(target.At(0, 0)), 100, 1); // the box average, not the nearest pixel
    EXPECT_EQ(target.dc()->GetStretchBltMode(), COLORONCOLOR);
}

TEST(DrawImage, FillsADestinationOfAnotherAspectExactly) {
    PlatformUI view;
    MemoryTarget target(8, 8);
    const cv::Mat image = PatternImage(2, 2, 3);
    view.DrawImage(target.dc(), CRect(1, 2, 5, 8), image); // 2x2 onto 4x6
    for (int y = 2; y < 8; ++y)
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(target.At(x, y), Expected(image, (x - 1) / 2, (y - 2) / 3)) << x << "," << y;
    EXPECT_EQ(target.At(0, 2), kBack);
    EXPECT_EQ(target.At(5, 2), kBack);
    EXPECT_EQ(target.At(1, 1), kBack);
}

// Rows drawn straight from the image and rows copied into a DIB section reach the screen alike.
TEST(DrawImage, DirectAndCopiedRowsGiveTheSamePicture) {
    for (int nChannels : {1, 3}) {
        cv::Mat image(48, 64, CV_8UC(nChannels));
        cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(256));
        PlatformUI view;
        MemoryTarget direct(13, 9), copied(13, 9);
        view.DrawImage(direct.dc(), CRect(0, 0, 13, 9), image);
        view.DrawImage(copied.dc(), CRect(0, 0, 13, 9), AsRegion(image));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(direct.At(x, y), copied.At(x, y)) << nChannels << ": " << x << "," << y;
    }
}

struct RefusedCase {
    const char* szName;
    cv::Mat image;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.szName;
}

class DrawImageRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(DrawImageRefused, DrawsNothing) {
    PlatformUI view;
    MemoryTarget target(4, 4);
    view.DrawImage(target.dc(), CRect(0, 0, 4, 4), GetParam().image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.At(x, y), kBack);
}

INSTANTIATE_TEST_SUITE_P(
    Images, DrawImageRefused,
    testing::Values(RefusedCase{"Empty", cv::Mat()}, RefusedCase{"NoRows", cv::Mat(0, 4, CV_8UC1)},
                    RefusedCase{"SixteenBit", cv::Mat(4, 4, CV_16UC1, cv::Scalar(65535))},
                    RefusedCase{"Float", cv::Mat(4, 4, CV_32FC3, cv::Scalar::all(1.0))},
                    RefusedCase{"TwoChannels", cv::Mat(4, 4, CV_8UC2, cv::Scalar::all(255))},
                    RefusedCase{"ThreeDimensional",
                                cv::Mat(std::vector<int>{2, 4, 4}, CV_8UC1, cv::Scalar(255))}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.szName; });

// A layer of 2^31 bytes and more (65536 x 32769 dots) is drawn like any other; the library's own
// image header refused it. Its memory is the system's shared zero page but for the inked corner.
TEST(DrawImage, LayerOfMoreThan2GiBIsDrawnShrunk) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "shrinks 2 GiB of dots: seconds in the release build, minutes under the "
                    "sanitizer";
#endif
    constexpr int kRows = 32769, kCols = 65536;
    const std::size_t nBytes = std::size_t{kRows} * kCols;
    void* p = ::mmap(nullptr, nBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) GTEST_SKIP() << "cannot map 2 GiB";
    cv::Mat layer(kRows, kCols, CV_8UC1, p);
    layer(cv::Rect(0, 0, 2048, 2048)).setTo(255); // more than the top-left target pixel covers
    PlatformUI view;
    MemoryTarget target(64, 32);
    view.DrawImage(target.dc(), CRect(0, 0, 64, 32), layer);
    EXPECT_EQ(target.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(target.At(63, 31), RGB(0, 0, 0));
    ::munmap(p, nBytes);
}

// Without a target nothing is drawn anywhere: the image keeps its bytes and the view takes no
// device context or canvas of its own to draw on instead.
TEST(DrawImage, NullTargetIsIgnored) {
    PlatformUI view;
    const cv::Mat image = PatternImage(4, 4, 3);
    const cv::Mat before = image.clone();
    view.DrawImage(nullptr, CRect(0, 0, 4, 4), image);
    EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0.0);
    EXPECT_EQ(view.GetViewDC(), nullptr);
    EXPECT_EQ(view.GetCanvasSize(), CSize(0, 0));
}

// A DIB section of the given orientation and bits per pixel, filled with a byte pattern.
class DibSection {
public:
    DibSection(int nWidth, int nHeight, int nBitsPerPixel, bool bTopDown) {
        const GreyBitmapInfo info = GreyBitmapInfo::Make(nWidth, bTopDown ? -nHeight : nHeight,
                                                         static_cast<WORD>(nBitsPerPixel));
        void* pBits = nullptr;
        m_bitmap.Attach(CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &pBits, nullptr, 0));
        m_nStride = (nWidth * nBitsPerPixel / 8 + 3) / 4 * 4;
        m_pBits = static_cast<BYTE*>(pBits);
        for (int i = 0; m_pBits != nullptr && i < m_nStride * nHeight; ++i)
            m_pBits[i] = static_cast<BYTE>(3 + 7 * i);
    }
    CBitmap* bitmap() { return &m_bitmap; }
    const BYTE* Row(int nMemoryRow) const { return m_pBits + nMemoryRow * m_nStride; }

private:
    CBitmap m_bitmap;
    BYTE* m_pBits = nullptr;
    int m_nStride = 0;
};

class BitmapToImageFormats : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(BitmapToImageFormats, CopiesTheBytesRowForRow) {
    const auto [nBitsPerPixel, bTopDown] = GetParam();
    constexpr int kWidth = 5, kHeight = 3;
    DibSection dib(kWidth, kHeight, nBitsPerPixel, bTopDown);
    ASSERT_NE(dib.bitmap()->GetSafeHandle(), nullptr);
    PlatformUI view;
    ImagePtr image(view.BitmapToImage(dib.bitmap()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, kWidth);
    EXPECT_EQ(image->height, kHeight);
    EXPECT_EQ(image->nChannels, nBitsPerPixel / 8);
    EXPECT_EQ(image->depth, IPL_DEPTH_8U);
    EXPECT_EQ(image->origin, bTopDown ? IPL_ORIGIN_TL : IPL_ORIGIN_BL);
    const int nRowBytes = kWidth * nBitsPerPixel / 8;
    for (int r = 0; r < kHeight; ++r)
        EXPECT_EQ(0, std::memcmp(image->imageData + r * image->widthStep, dib.Row(r), nRowBytes))
            << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapToImageFormats,
                         testing::Combine(testing::Values(8, 24, 32), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "Bits" +
                                    (std::get<1>(info.param) ? "TopDown" : "BottomUp");
                         });

// An image made from a bottom-up DIB keeps its rows bottom-up and is drawn the right way up.
TEST(BitmapToImage, BottomUpImageDrawsTheRightWayUp) {
    DibSection dib(4, 3, 24, false);
    PlatformUI view;
    ImagePtr image(view.BitmapToImage(dib.bitmap()));
    ASSERT_NE(image, nullptr);
    MemoryTarget target(4, 3);
    view.DrawIplImage(target.dc(), CRect(0, 0, 4, 3), *image);
    for (int y = 0; y < 3; ++y) {
        const BYTE* p = dib.Row(2 - y); // the last memory row is the top row
        EXPECT_EQ(target.At(0, y), RGB(p[2], p[1], p[0])) << y;
    }
}

TEST(BitmapToImage, RefusesWhatIsNotADibSection) {
    PlatformUI view;
    EXPECT_EQ(view.BitmapToImage(nullptr), nullptr);
    CBitmap none;
    EXPECT_EQ(view.BitmapToImage(&none), nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap compatible;
    ASSERT_TRUE(compatible.CreateCompatibleBitmap(&dc, 4, 4));
    EXPECT_EQ(view.BitmapToImage(&compatible), nullptr);
    CBitmap penHandle; // a handle of another kind held by a bitmap object
    ASSERT_TRUE(penHandle.Attach(CreatePen(PS_SOLID, 1, RGB(1, 2, 3))));
    EXPECT_EQ(view.BitmapToImage(&penHandle), nullptr);
}
