/*
 * Turns each decoded band into rows of one image and hands them to that image's ImageRows.
 * ForLayer and ForComposite pick a sink by whether the preview size differs from the job's.
 * Full-size sinks pass a whole band through ImageRows::Rows. Reduced sinks feed an AreaReducer or
 * a PackedCompositeReducer, which emits each finished reduced row through ImageRows::Row.
 * Composite sinks turn the four ink layers into light with CompositeLight. PackedComposite reduces
 * the stored bits and sends any band that comes decoded to a ReducedComposite it builds on first
 * need, writing to the same ImageRows.
 */
#include "cli/BandSink.h"

#include "platform/base/ParallelRows.h"
#include "reduce/AreaReducer.h"
#include "reduce/CompositeLight.h"
#include "reduce/PackedCompositeReducer.h"

#include <vector>

namespace {

// The image is reduced when either side differs from the job's.
bool IsReduced(const PrnHeader& h, PreviewSize size) {
    return size.nWidth != h.nWidth || size.nHeight != h.nHeight;
}

// A layer at full size: the band goes to the image whole.
class FullSizeLayer : public BandSink {
public:
    FullSizeLayer(std::uint32_t nLayer, ImageRows& out) : m_nLayer(nLayer), m_out(out) {}
    void Add(const PrnBand& band) override {
        // The band's rows of this layer go out as one block, stepping by that layer's stride.
        m_out.Rows(band.Row(m_nLayer, 0), band.nRows, band.strides[m_nLayer]);
    }

private:
    std::uint32_t m_nLayer;
    ImageRows& m_out;
};

// The composite at full size: the band's rows coloured on every core, then handed on whole.
class FullSizeComposite : public BandSink {
public:
    FullSizeComposite(const PrnHeader& h, const InkLayers& inks, ImageRows& out)
        : m_light(h.nColorBit), m_inks(inks), m_nRowBytes(std::size_t{h.nWidth} * 3), m_out(out) {}
    void Add(const PrnBand& band) override {
        // The buffer is reused from band to band and sized to this band's rows at 3 bytes a dot.
        m_rgb.resize(band.nRows * m_nRowBytes);
        // Each worker fills only rows nBegin to nEnd of m_rgb, so the workers write disjoint parts
        // of the buffer.
        ForRowsInParallel(band.nRows, m_nRowBytes, [&](std::size_t nBegin, std::size_t nEnd) {
            for (std::size_t i = nBegin; i < nEnd; ++i) {
                // Order follows InkLayers: cyan, magenta, yellow, black; ToRgb takes black from
                // the fourth.
                const std::uint8_t* const inks[4] = {band.Row(m_inks[0], i), band.Row(m_inks[1], i),
                                                     band.Row(m_inks[2], i),
                                                     band.Row(m_inks[3], i)};
                m_light.ToRgb(inks, band.nWidth, m_rgb.data() + i * m_nRowBytes);
            }
        });
        // Output waits until every row of the band is coloured.
        m_out.Rows(m_rgb.data(), band.nRows, m_nRowBytes);
    }

private:
    CompositeLight m_light;
    InkLayers m_inks;
    std::size_t m_nRowBytes;
    std::vector<std::uint8_t> m_rgb;
    ImageRows& m_out;
};

// A layer reduced: each stripe of a row straight from the band.
class ReducedLayer : public BandSink {
public:
    ReducedLayer(const PrnHeader& h, std::uint32_t nLayer, PreviewSize size, ImageRows& out)
        : m_nLayer(nLayer), m_reducer(h.nWidth, h.nHeight, size.nWidth, size.nHeight, 1),
          m_out(out) {}
    void Add(const PrnBand& band) override {
        m_reducer.AddPlanes(
            band.nRows,
            [&](std::size_t i, AreaReducer::StripeRow& row) {
                // The reducer asks for band row i from dot nBegin, the start of the stripe it is
                // summing.
                row.planes[0] = band.Row(m_nLayer, i) + row.nBegin;
            },
            [&](const std::uint8_t* pRow) { m_out.Row(pRow); });
    }

private:
    std::uint32_t m_nLayer;
    AreaReducer m_reducer;
    ImageRows& m_out;
};

// The composite reduced from decoded dots: each dot coloured before the light is averaged.
class ReducedComposite : public BandSink {
public:
    ReducedComposite(const PrnHeader& h, const InkLayers& inks, PreviewSize size, ImageRows& out)
        : m_light(h.nColorBit), m_inks(inks),
          m_reducer(h.nWidth, h.nHeight, size.nWidth, size.nHeight, 3), m_out(out) {}
    void Add(const PrnBand& band) override {
        m_reducer.AddPlanes(
            band.nRows,
            [&](std::size_t i, AreaReducer::StripeRow& row) {
                const std::uint8_t* inks[4];
                for (std::size_t n = 0; n < 4; ++n)
                    inks[n] = band.Row(m_inks[n], i) + row.nBegin;
                // Colours only the stripe's dots into the reducer's scratch planes, then points
                // the planes at them.
                m_light.ToPlanes(inks, row.nEnd - row.nBegin, row.scratch);
                for (int c = 0; c < 3; ++c)
                    row.planes[c] = row.scratch[c];
            },
            [&](const std::uint8_t* pRow) { m_out.Row(pRow); });
    }

private:
    CompositeLight m_light;
    InkLayers m_inks;
    AreaReducer m_reducer;
    ImageRows& m_out;
};

// The composite of one bit a dot reduced from the stored bits; a band that comes decoded
// instead goes through a reducer of decoded dots, made when one does.
class PackedComposite : public BandSink {
public:
    PackedComposite(const PrnHeader& h, const InkLayers& inks, PreviewSize size, ImageRows& out)
        : m_header(h), m_inks(inks), m_size(size),
          m_reducer(h.nWidth, h.nHeight, size.nWidth, size.nHeight, CompositeLight(h.nColorBit)),
          m_out(out) {}
    void Add(const PrnBand& band) override {
        // Any band not stored at one bit a dot is sent to the decoded path.
        if (band.nPackedBits != 1) {
            // Built on the first decoded band only, so a job whose bands all come packed never
            // makes it.
            if (!m_decoded)
                m_decoded = std::make_unique<ReducedComposite>(m_header, m_inks, m_size, m_out);
            m_decoded->Add(band);
            return;
        }
        PackedCompositeReducer::PackedRows packed;
        for (std::size_t k = 0; k < 4; ++k) {
            // Row 0 and the stride of each ink layer let the packed reducer step through the band
            // itself; nRowBytes is the stored bytes per row.
            packed.pInks[k] = band.Row(m_inks[k], 0);
            packed.strides[k] = band.strides[m_inks[k]];
        }
        packed.nRowBytes = band.nPackedBytes;
        m_reducer.AddRows(band.nRows, packed, [&](const std::uint8_t* pRow) { m_out.Row(pRow); });
    }

private:
    // Header, inks and size are kept only to build the decoded fallback later.
    PrnHeader m_header;
    InkLayers m_inks;
    PreviewSize m_size;
    PackedCompositeReducer m_reducer;
    std::unique_ptr<ReducedComposite> m_decoded;
    ImageRows& m_out;
};

} // namespace

std::unique_ptr<BandSink> BandSink::ForLayer(const PrnHeader& h, std::uint32_t nLayer,
                                             PreviewSize size, ImageRows& out) {
    if (IsReduced(h, size)) return std::make_unique<ReducedLayer>(h, nLayer, size, out);
    return std::make_unique<FullSizeLayer>(nLayer, out);
}

std::unique_ptr<BandSink> BandSink::ForComposite(const PrnHeader& h, const InkLayers& inks,
                                                 PreviewSize size, bool bPacked, ImageRows& out) {
    // At full size, one sink serves both packed and decoded requests.
    if (!IsReduced(h, size)) return std::make_unique<FullSizeComposite>(h, inks, out);
    if (bPacked) return std::make_unique<PackedComposite>(h, inks, size, out);
    return std::make_unique<ReducedComposite>(h, inks, size, out);
}
