// How a query is planned, for the few statements whose best plan turns on
// their values.
//
// kKept: the connection keeps the statement prepared, and PostgreSQL may
// settle on one plan for any values after a few runs (its plan cache does
// when that plan looks no costlier than those made for the values so far).
// kEachRun: planned for the values of each run, never settled; for a search
// whose words most articles hold at one run and almost none at the next. The
// price is planning at every run, so it is only for such statements.
//
// SQLite plans a statement once for any values either way (its connections
// keep plans independent of bound values).
#pragma once

namespace orvo::store {

enum class Planning { kKept, kEachRun };

}  // namespace orvo::store
