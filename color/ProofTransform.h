#pragma once
// A colour-managed proof of four inks: cyan, magenta, yellow and black as the CMYK of an ICC
// output profile, turned into sRGB by littleCMS with a rendering intent. The profile is the
// default one (coated offset, from a Debian package) or any CMYK output profile file; a file that
// is not one, or is damaged, is refused with the reason before any work.
#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class ProofIntent { kPerceptual, kRelative, kSaturation, kAbsolute };

struct ProofSettings {
    std::string sProfile = "default"; // "default", or the path of an ICC profile
    ProofIntent intent = ProofIntent::kRelative;
    bool bBlackPointCompensation = true;
};

class ProofTransform {
public:
    // The profile "default" stands for.
    static const char* DefaultProfilePath();
    // "perceptual", "relative", "saturation", "absolute"; false for anything else.
    static bool ParseIntent(const std::string& sName, ProofIntent& intent);

    // Opens the profile and makes the transforms; null with the reason in sError (naming the file
    // and what is wrong) when it cannot. With bInBackground the profile is checked at once and
    // the transform made on a thread of its own: the first conversion waits for it, and Made
    // tells whether it could be made.
    static std::unique_ptr<ProofTransform> Make(const ProofSettings& settings, std::string& sError,
                                                bool bInBackground = false);
    // Waits for the transform; false with the reason when littleCMS could not make it (the
    // conversions then give black).
    bool Made(std::string& sError) const;
    ~ProofTransform();
    ProofTransform(const ProofTransform&) = delete;
    ProofTransform& operator=(const ProofTransform&) = delete;

    // n pixels of 8-bit CMYK (0 no ink, 255 full ink, 4 bytes a pixel) to sRGB (red, green, blue,
    // 3 bytes a pixel). May be called from several threads at once.
    void CmykToRgb(const std::uint8_t* pCmyk, std::uint8_t* pRgb, std::size_t n) const;
    // One pixel's CIE L*a*b* (D50), for a readout.
    std::array<double, 3> CmykToLab(const std::array<std::uint8_t, 4>& cmyk) const;
    // The sRGB of every combination of four codes of nColorBit bits (1, 2 or 4): entry
    // c + (m << b) + (y << 2b) + (k << 3b), each code's ink code / largest code; 3 bytes an entry.
    std::vector<std::uint8_t> CodeTable(unsigned nColorBit) const;

    // The profile's description, as it names itself.
    const std::string& Description() const { return m_sDescription; }
    // The bytes of an sRGB profile, to embed in images that carry one.
    static std::vector<std::uint8_t> SrgbProfileBytes();

private:
    ProofTransform() = default;
    void* m_pToRgb = nullptr;        // cmsHTRANSFORM, cache off: safe on several threads
    std::shared_future<void> m_made; // the making of m_pToRgb
    std::string m_sMakeError;
    std::string m_sPath;
    void* m_pProfile = nullptr; // cmsHPROFILE, kept for the L*a*b* transform
    std::uint32_t m_nIntent = 0, m_nFlags = 0;
    mutable std::once_flag m_labOnce;
    mutable void* m_pToLab = nullptr; // made when first asked for
    std::string m_sDescription;
};
