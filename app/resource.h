#pragma once
// Identifiers of the viewer's resources: the main dialog template, its controls and the icon.
#include "platform/Types.h"

constexpr UINT IDD_TINTARIUM_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDC_BTN_BROWSE = 1000;
constexpr UINT IDC_VIEW = 1001;
constexpr UINT IDC_LAYER_LIST = 1002;
