#pragma once
// The JSON value model, writer and parser.

#include "kest/json/json_parser.h"
#include "kest/json/json_value.h"
#include "kest/json/json_writer.h"
