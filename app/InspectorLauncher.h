#pragma once
// How the main dialog opens the inspector without knowing its window toolkit: the program's
// start-up installs an implementation; without one the dialog offers no inspector.
#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct InspectorRequest {
    std::string sPath;
    // Headers sharing the dialog's decoded layers: the inspector copies no dots.
    std::vector<cv::Mat> layers;
    int nColorBit = 8;
    int nDpiX = 0;
    int nDpiY = 0;
    // The layer-list row: a layer shown alone, or (beyond the layers) the composite.
    int nRow = 0;
    // On screen, the dialog and its layer list, which the inspector opens beside (empty when
    // unknown): left, top, width, height.
    int ownerRect[4] = {};
    int listRect[4] = {};
};

class InspectorLauncher {
public:
    virtual ~InspectorLauncher() = default;
    // Opens the inspector on the request (or brings the open one to it).
    virtual void Open(const InspectorRequest& request) = 0;
    // The dialog opened another file: an open inspector shows it; none is opened.
    virtual void Follow(const InspectorRequest& request) = 0;
    // The memory an open inspector holds beside the dialog's layers (its overview levels and
    // screen buffers), which stays while the dialog reads the next file.
    virtual std::uint64_t HeldBytes() const { return 0; }
};

// The launcher the dialog uses; null (the default) for none. The caller keeps it alive.
void SetInspectorLauncher(InspectorLauncher* pLauncher);
InspectorLauncher* GetInspectorLauncher();
