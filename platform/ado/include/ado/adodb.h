// The ADO stand-in over SQLite in one include.
#pragma once

#include "ado/connection.h"
#include "ado/datasets.h"
#include "ado/errors.h"
#include "ado/parameters.h"
#include "ado/procedures.h"
