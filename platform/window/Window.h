#pragma once
// Everything the window layer offers, in one include.
#include "platform/window/CCmdTarget.h"
#include "platform/window/CObject.h"
#include "platform/window/CStatic.h"
#include "platform/window/CWnd.h"
#include "platform/window/MessageMap.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowFunctions.h"
