// The whole class library in one include.
#pragma once

#include "vcl/classes.h"
#include "vcl/collation.h"
#include "vcl/controls.h"
#include "vcl/driver.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/menus.h"
#include "vcl/sysutils.h"
#include "vcl/system.h"
#include "vcl/typinfo.h"
#include "vcl/variants.h"
