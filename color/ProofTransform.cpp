/*
 * Wraps littleCMS to turn 8-bit CMYK, through an ICC output profile, into sRGB, and makes an
 * L*a*b* transform on demand for single-pixel readouts. Make checks the file and the profile at
 * once, then creates the CMYK-to-sRGB transform inside a shared future, either on a thread of its
 * own or deferred until something first waits on it. Made, CmykToRgb and the destructor each wait
 * on that future before they touch m_pToRgb. The opened profile stays with the object until
 * destruction, because CmykToLab builds its transform from it. littleCMS messages reach callers
 * through a per-thread last-error string that a handler, installed once, fills in.
 */
#include "color/ProofTransform.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// littleCMS reports problems through a handler; the last one is kept, per thread, for the
// message of the call that failed.
thread_local std::string g_sLastError;

// The text goes to the calling thread's copy, so a transform made on the background thread records
// its own message; a null text becomes an empty string.
void KeepError(cmsContext, cmsUInt32Number, const char* pszText) {
    g_sLastError = pszText ? pszText : "";
}

void InstallHandler() {
    static std::once_flag once;
    // The handler is process-wide in littleCMS, and call_once registers it exactly once even when
    // several threads call Make.
    std::call_once(once, [] { cmsSetLogErrorHandler(KeepError); });
}

struct ProfileCloser {
    void operator()(void* p) const {
        if (p) cmsCloseProfile(static_cast<cmsHPROFILE>(p));
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// kRelative, and any value outside the enum, falls through to relative colorimetric.
cmsUInt32Number IntentOf(ProofIntent intent) {
    switch (intent) {
    case ProofIntent::kPerceptual:
        return INTENT_PERCEPTUAL;
    case ProofIntent::kSaturation:
        return INTENT_SATURATION;
    case ProofIntent::kAbsolute:
        return INTENT_ABSOLUTE_COLORIMETRIC;
    case ProofIntent::kRelative:
        break;
    }
    return INTENT_RELATIVE_COLORIMETRIC;
}

std::string DescriptionOf(cmsHPROFILE h) {
    // The buffer is zeroed so that the description is empty when nothing is written into it.
    char text[256] = {};
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", text, sizeof text);
    return text;
}

} // namespace

const char* ProofTransform::DefaultProfilePath() {
    return "/usr/share/color/icc/ghostscript/default_cmyk.icc";
}

bool ProofTransform::ParseIntent(const std::string& sName, ProofIntent& intent) {
    if (sName == "perceptual")
        intent = ProofIntent::kPerceptual;
    else if (sName == "relative")
        intent = ProofIntent::kRelative;
    else if (sName == "saturation")
        intent = ProofIntent::kSaturation;
    else if (sName == "absolute")
        intent = ProofIntent::kAbsolute;
    else
        return false;
    return true;
}

std::unique_ptr<ProofTransform> ProofTransform::Make(const ProofSettings& settings,
                                                     std::string& sError, bool bInBackground) {
    InstallHandler();
    const bool bDefault = settings.sProfile == "default";
    const std::string sPath = bDefault ? DefaultProfilePath() : settings.sProfile;
    // Every reason is prefixed with the path; the nullptr converts to the empty unique_ptr that
    // Make returns.
    const auto fail = [&](const std::string& sWhy) {
        sError = sPath + ": " + sWhy;
        return nullptr;
    };
    // Opening the file first tells a missing or unreadable file apart from one that littleCMS
    // rejects.
    std::FILE* pFile = std::fopen(sPath.c_str(), "rb");
    if (!pFile)
        return fail(bDefault ? "the default profile is missing (it comes with the Debian package "
                               "libgs-common)"
                             : "cannot be opened");
    std::fclose(pFile);
    // Cleared so that a message left by an earlier call on this thread is not reported for this
    // profile.
    g_sLastError.clear();
    Profile cmyk(cmsOpenProfileFromFile(sPath.c_str(), "r"));
    if (!cmyk)
        return fail(g_sLastError.empty() ? std::string("not an ICC profile, or a damaged one")
                                         : "not an ICC profile, or a damaged one: " + g_sLastError);
    const cmsHPROFILE h = cmyk.get();
    // Colour space, device class and intent are all checked here, synchronously, so an unsuitable
    // file is refused before any background work begins.
    if (cmsGetColorSpace(h) != cmsSigCmykData) return fail("not a CMYK profile");
    if (cmsGetDeviceClass(h) != cmsSigOutputClass) return fail("not an output (printer) profile");
    const cmsUInt32Number nIntent = IntentOf(settings.intent);
    if (!cmsIsIntentSupported(h, nIntent, LCMS_USED_AS_INPUT))
        return fail("has no tables for the rendering intent asked for");
    // The cache of the last pixel is off, so that one transform serves several threads.
    cmsUInt32Number nFlags = cmsFLAGS_NOCACHE;
    // Black point compensation is added only when asked for; the no-cache flag is always kept.
    if (settings.bBlackPointCompensation) nFlags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    std::unique_ptr<ProofTransform> proof(new ProofTransform());
    proof->m_sDescription = DescriptionOf(h);
    // The readout's L*a*b* transform is made when first asked for: a render needs none.
    proof->m_nIntent = nIntent;
    proof->m_nFlags = nFlags;
    proof->m_sPath = sPath;
    // From here the object owns the profile handle, and the destructor closes it.
    proof->m_pProfile = cmyk.release();
    // Making the transform samples the whole profile (tens of ms): in the background it overlaps
    // the first rows' reading.
    ProofTransform* pProof = proof.get();
    // The lambda holds a raw pointer, which stays valid because the destructor waits on m_made;
    // share() lets the const members wait on the result.
    proof->m_made =
        std::async(bInBackground ? std::launch::async : std::launch::deferred, [pProof] {
            // The sRGB destination profile closes when the lambda returns; the transform it helped
            // make does not need it afterwards.
            Profile srgbOut(cmsCreate_sRGBProfile());
            g_sLastError.clear();
            pProof->m_pToRgb =
                cmsCreateTransform(static_cast<cmsHPROFILE>(pProof->m_pProfile), TYPE_CMYK_8,
                                   srgbOut.get(), TYPE_RGB_8, pProof->m_nIntent, pProof->m_nFlags);
            if (!pProof->m_pToRgb)
                pProof->m_sMakeError =
                    pProof->m_sPath + ": littleCMS cannot make a transform of it" +
                    (g_sLastError.empty() ? std::string() : " (" + g_sLastError + ")");
        }).share();
    // Without background work, the deferred lambda runs here inside Made, so Make itself reports
    // the failure and returns null.
    if (!bInBackground && !proof->Made(sError)) return nullptr;
    return proof;
}

bool ProofTransform::Made(std::string& sError) const {
    // With a deferred launch, the first wait runs the making on the waiting thread; later waits
    // return at once.
    m_made.wait();
    if (m_pToRgb) return true;
    sError = m_sMakeError;
    return false;
}

ProofTransform::~ProofTransform() {
    // Waiting first keeps a background making from writing into an object whose handles are being
    // freed.
    if (m_made.valid()) m_made.wait();
    if (m_pToRgb) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_pToRgb));
    if (m_pToLab) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_pToLab));
    if (m_pProfile) cmsCloseProfile(static_cast<cmsHPROFILE>(m_pProfile));
}

void ProofTransform::CmykToRgb(const std::uint8_t* pCmyk, std::uint8_t* pRgb, std::size_t n) const {
    m_made.wait();
    if (!m_pToRgb) {
        // With no transform, every output pixel becomes 0, 0, 0 (black).
        std::fill(pRgb, pRgb + 3 * n, 0);
        return;
    }
    // littleCMS takes at most 2^32 - 1 pixels a call.
    constexpr std::size_t kMost = 1u << 30;
    for (std::size_t i = 0; i < n; i += kMost)
        cmsDoTransform(static_cast<cmsHTRANSFORM>(m_pToRgb), pCmyk + 4 * i, pRgb + 3 * i,
                       static_cast<cmsUInt32Number>(std::min(kMost, n - i)));
}

std::array<double, 3> ProofTransform::CmykToLab(const std::array<std::uint8_t, 4>& cmyk) const {
    cmsCIELab lab{};
    // The transform is built once, even under concurrent readouts, from the kept profile with the
    // same intent and flags as the sRGB one; if it fails, m_pToLab stays null from then on.
    std::call_once(m_labOnce, [this] {
        Profile lab(cmsCreateLab4Profile(nullptr));
        m_pToLab = cmsCreateTransform(static_cast<cmsHPROFILE>(m_pProfile), TYPE_CMYK_8, lab.get(),
                                      TYPE_Lab_DBL, m_nIntent, m_nFlags);
    });
    // Without a transform, the readout is 0, 0, 0.
    if (!m_pToLab) return {0, 0, 0};
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_pToLab), cmyk.data(), &lab, 1);
    return {lab.L, lab.a, lab.b};
}

std::vector<std::uint8_t> ProofTransform::CodeTable(unsigned nColorBit) const {
    // For nColorBit 2 there are 4 codes, nMax is 3 and there are 256 entries; the four 2-bit
    // fields of each entry, cyan lowest, are its codes.
    const unsigned nCodes = 1u << nColorBit;
    const unsigned nMax = nCodes - 1;
    const std::size_t nEntries = std::size_t{1} << (4 * nColorBit);
    std::vector<std::uint8_t> cmyk(nEntries * 4), rgb(nEntries * 3);
    for (std::size_t e = 0; e < nEntries; ++e)
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned nCode = static_cast<unsigned>(e >> (k * nColorBit)) & nMax;
            // The ink as an 8-bit CMYK value, rounded as the separated TIFF writes it.
            cmyk[e * 4 + k] = static_cast<std::uint8_t>((nCode * 255 + nMax / 2) / nMax);
        }
    // One call converts every entry, and the result keeps entry order at 3 bytes an entry.
    CmykToRgb(cmyk.data(), rgb.data(), nEntries);
    return rgb;
}

std::vector<std::uint8_t> ProofTransform::SrgbProfileBytes() {
    Profile srgb(cmsCreate_sRGBProfile());
    cmsUInt32Number nBytes = 0;
    // The first call, with a null buffer, only asks for the size; an empty vector means the sRGB
    // profile could not be made or saved.
    if (!srgb || !cmsSaveProfileToMem(srgb.get(), nullptr, &nBytes)) return {};
    std::vector<std::uint8_t> bytes(nBytes);
    if (!cmsSaveProfileToMem(srgb.get(), bytes.data(), &nBytes)) return {};
    return bytes;
}
