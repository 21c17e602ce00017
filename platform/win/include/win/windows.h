// The whole Windows layer in one include, as the module's sources include it.
#pragma once

#include "win/clock.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/locale.h"
#include "win/messages.h"
#include "win/modules.h"
#include "win/msgbox.h"
#include "win/paths.h"
#include "win/process.h"
#include "win/resources.h"
#include "win/strings.h"
#include "win/sync.h"
#include "win/types.h"
#include "win/version.h"
