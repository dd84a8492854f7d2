/*
 * Maps dialog-template fonts to Qt fonts, measures the dialog base units used to turn template
 * units into pixels, and copies icon pixel surfaces into Qt images. An empty or shell dialog font
 * name becomes one fixed family; sizes are fixed at 96 dots per inch whatever the screen reports.
 */
#include "platform/qt/dialog/QtDialogFont.h"

#include "platform/dialog/DialogTypes.h"

#include <QFontMetrics>
#include <cstring>

namespace {

constexpr const char* kCjkFamily = "Noto Sans CJK SC";
constexpr int kDefaultPointSize = 8;
constexpr int kLogicalDpi = 96;
constexpr const char* kShellFonts[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif"};

} // namespace

QString DialogFontFamily(const CString& fontName) {
    const QString family = QString::fromStdString(fontName.str()).trimmed();
    // An empty or all-blank name is treated like the shell font.
    if (family.isEmpty()) return QString::fromLatin1(kCjkFamily);
    for (const char* pszShell : kShellFonts) {
        if (family.compare(QLatin1String(pszShell), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(kCjkFamily);
    }
    return family;
}

QFont DialogFont(const CString& fontName, int nPointSize) {
    QFont font(DialogFontFamily(fontName));
    const int nPoints = nPointSize > 0 ? nPointSize : kDefaultPointSize;
    // Pixel size, not point size, so layout does not vary with the screen's real DPI: 8 points is
    // 8*96/72, about 10.7 pixels before MulDiv's integer result, and never below 1.
    font.setPixelSize(std::max(1, MulDiv(nPoints, kLogicalDpi, 72)));
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int nAlphabetWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits units;
    // Dividing by 26 gives twice the average width of the 52 letters, and (n+1)/2 rounds it: 312
    // px total gives 12, then 6.
    units.cxChar = (nAlphabetWidth / 26 + 1) / 2;
    units.cyChar = metrics.height();
    return units;
}

QImage ImageOf(const PixelSurface& surface) {
    // A null image, from a zero size or a failed allocation, is returned without copying.
    QImage image(surface.width, surface.height, QImage::Format_ARGB32);
    if (image.isNull()) return image;
    for (int y = 0; y < surface.height; ++y)
        std::memcpy(image.scanLine(y), surface.Row(y),
                    static_cast<std::size_t>(surface.width) * sizeof(std::uint32_t));
    return image;
}
