// The messages the module sends or posts to the host's main window; both sides include this.
#pragma once

#include "win/types.h"

constexpr UINT WM_HOST_LIST_EDITING = 1165;
constexpr UINT WM_HOST_CHILD_CREATED = 1166;
constexpr UINT WM_HOST_CHILD_DESTROYING = 1167;
constexpr UINT WM_HOST_FORM_READY = 1168;
constexpr UINT WM_HOST_CLOSE_CONTAINER = 1169;
constexpr UINT WM_HOST_CHILD_RESIZED = 1170;
constexpr UINT WM_HOST_RELEASE_MODULE = 2031;
