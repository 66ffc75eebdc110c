// Test bodies that every store must pass, SQLite and PostgreSQL alike.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/logserver/store.h"

namespace checks {

// Records inserted at known times give known report figures.
void reportFigures(logserver::Store& store);
// Over HTTP on 127.0.0.1: good records are answered 200 and stored, every malformed request
// 400 with a one-line reason and nothing stored.
void serverAnswers(logserver::Store& store);

// Over HTTP: claimed scores re-played, the tampered ones refused with their reason and
// nothing kept, the same code kept once, and the leaderboard listing the kept ones.
void scoreAnswers(logserver::Store& store);

struct LoadOutcome {
    int64_t sent = 0, answered200 = 0, otherAnswers = 0, noAnswer = 0, stored = 0;
    std::vector<uint64_t> storedByServer;  // loadSpread: what each server stored
    double seconds = 0;
};
// `rate` requests a second spread over `connections` kept-alive connections for `seconds`,
// at most rate * seconds requests; stops by itself.
LoadOutcome load(logserver::Store& store, int rate, int seconds, int connections);
// The same, its connections spread over two servers on one database.
LoadOutcome loadSpread(logserver::Store& first, logserver::Store& second, int rate, int seconds, int connections);
void expectNothingLost(const LoadOutcome& outcome, const char* what);

int64_t storedCount(logserver::Store& store);

// `count` records of every kind from a few devices over many days, a few of them while the
// clock read years ahead; some launches and devices reported more than once.
void putMixedRecords(logserver::Store& store, int count, unsigned seed);
// The report from the daily totals equals one counted from every stored record, for
// several periods.
void expectTotalsMatchRecords(logserver::Store& store);
// Records sent over HTTP while `pollers` clients fetch /report over and over: nothing lost,
// and the totals still match the records.
// Records before a day are deleted with their totals; the rest stay and still match.
void pruneKeepsTheRest(logserver::Store& store);
void reportsBesideRecords(logserver::Store& store, int pollers);

}  // namespace checks
