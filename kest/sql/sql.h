#pragma once
// The SQL access layer over SQLite.

#include "kest/sql/connection.h"
#include "kest/sql/exception.h"
#include "kest/sql/function.h"
#include "kest/sql/raw_data.h"
#include "kest/sql/read.h"
#include "kest/sql/statement.h"
#include "kest/sql/transaction.h"
#include "kest/sql/write.h"
