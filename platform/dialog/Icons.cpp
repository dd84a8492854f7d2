/*
 * Keeps a process-wide table of icons keyed by identifier, and draws them. A handle from
 * LoadIconResource is simply the table's IconObject pointer. DrawIcon takes the 32 x 32 image or
 * else the largest. It copies it into a 32-bit DIB whose transparent pixels hold a colour no
 * opaque pixel uses, and lets TransparentBlt drop that colour while scaling to 32 x 32.
 */
#include "platform/dialog/Icons.h"

#include "platform/dialog/DialogTypes.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>

namespace {

constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;
// Testing this one bit is what separates alpha 128 and above (opaque) from alpha below 128
// (transparent).
constexpr std::uint32_t kOpaqueAlpha = 0x80000000u;

std::map<UINT, std::unique_ptr<IconObject>>& Icons() {
    // Allocated once and never deleted, so the table survives static destruction and the handles
    // it gives out stay valid to the end.
    static auto* pIcons = new std::map<UINT, std::unique_ptr<IconObject>>;
    return *pIcons;
}

bool IsOpaque(std::uint32_t pixel) {
    return (pixel & kOpaqueAlpha) != 0;
}

// A colour that no opaque pixel of the image has, to stand for its transparent pixels.
std::uint32_t UnusedColour(const PixelSurface& image) {
    std::unordered_set<std::uint32_t> used;
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* pRow = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            // Alpha is masked off so that candidates are compared by colour alone.
            if (IsOpaque(pRow[x])) used.insert(pRow[x] & 0x00FFFFFFu);
        }
    }
    // The step 0x010203 is odd, so the walk, wrapping within 24 bits, reaches every colour before
    // it repeats; from 0xFF00FF the next candidate is 0x000302.
    std::uint32_t key = 0x00FF00FFu;
    while (used.count(key) != 0)
        key = (key + 0x010203u) & 0x00FFFFFFu;
    return key;
}

} // namespace

const PixelSurface* IconObject::Image(int cx, int cy) const {
    const PixelSurface* pBest = nullptr;
    for (const PixelSurface& image : images) {
        if (image.width == cx && image.height == cy) return &image;
        // Without an exact match the largest area wins, and the earliest of equal areas is kept;
        // areas are multiplied in long long so that large sizes cannot overflow int.
        if (pBest == nullptr || static_cast<long long>(image.width) * image.height >
                                    static_cast<long long>(pBest->width) * pBest->height)
            pBest = &image;
    }
    return pBest;
}

void RegisterIconResource(UINT nID, PixelSurface image) {
    if (image.IsEmpty()) return;
    // operator[] creates the entry on first registration; the IconObject is made once and then
    // kept, so every handle already given out keeps pointing at it.
    std::unique_ptr<IconObject>& pIcon = Icons()[nID];
    if (!pIcon) pIcon = std::make_unique<IconObject>();
    for (PixelSurface& existing : pIcon->images) {
        if (existing.width == image.width && existing.height == image.height) {
            existing = std::move(image);
            return;
        }
    }
    pIcon->images.push_back(std::move(image));
}

HICON LoadIconResource(UINT nID) {
    // find rather than operator[], so asking for an unknown identifier adds no empty entry.
    const auto it = Icons().find(nID);
    return it != Icons().end() ? it->second.get() : nullptr;
}

BOOL DrawIcon(CDC* pDC, int x, int y, HICON hIcon) {
    if (pDC == nullptr || pDC->GetSafeHdc() == nullptr || hIcon == nullptr) return FALSE;
    const PixelSurface* pImage = hIcon->Image(kIconSize, kIconSize);
    if (pImage == nullptr || pImage->IsEmpty()) return FALSE;

    // The picture goes through a 32-bit DIB whose transparent pixels hold a key colour.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pImage->width;
    // A negative height makes the DIB top-down, so DIB row n is image row n.
    info.bmiHeader.biHeight = -pImage->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC)) return FALSE;
    HBITMAP hBitmap =
        CreateDIBSection(memDC.GetSafeHdc(), &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap == nullptr || pBits == nullptr) return FALSE;
    CBitmap bitmap;
    // From here the CBitmap owns the DIB section and deletes it when it goes out of scope.
    bitmap.Attach(hBitmap);
    const std::uint32_t key = UnusedColour(*pImage);
    auto* pDibRow = static_cast<std::uint32_t*>(pBits);
    // A 32-bit DIB row is exactly width pixels with no padding, so each row starts width values
    // after the previous one.
    for (int row = 0; row < pImage->height; ++row, pDibRow += pImage->width) {
        const std::uint32_t* pRow = pImage->Row(row);
        for (int col = 0; col < pImage->width; ++col)
            pDibRow[col] = IsOpaque(pRow[col]) ? (pRow[col] & 0x00FFFFFFu) : key;
    }
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    const COLORREF crKey =
        RGB(static_cast<BYTE>(key >> 16), static_cast<BYTE>(key >> 8), static_cast<BYTE>(key));
    // The destination is always 32 x 32 and the source is the whole image, so a larger fallback
    // image is shrunk to the standard size.
    const BOOL bDrawn = pDC->TransparentBlt(x, y, kIconSize, kIconSize, &memDC, 0, 0, pImage->width,
                                            pImage->height, crKey);
    // Puts the original bitmap back so that the DIB is no longer selected into memDC when both
    // objects are destroyed.
    if (pOld != nullptr) memDC.SelectObject(pOld);
    return bDrawn;
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
        // These are the same constants DrawIcon draws at, so a layout sized by SM_CXICON matches
        // the drawn icon.
        return kIconSize;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return kSmallIconSize;
    default:
        return 0;
    }
}
