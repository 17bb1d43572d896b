-- The schema version 1 of zentiro-server's SQLite file, as the release before the
-- server's guards wrote it (PRAGMA user_version = 1).
CREATE TABLE IF NOT EXISTS members (
    id INTEGER PRIMARY KEY,
    nick TEXT NOT NULL UNIQUE,
    nick_folded TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    city TEXT NOT NULL,
    country1 TEXT NOT NULL,
    country2 TEXT NOT NULL,
    sex TEXT NOT NULL,
    email TEXT NOT NULL,
    date_r TEXT NOT NULL,
    r01 TEXT NOT NULL,
    r02 TEXT NOT NULL,
    r03 TEXT NOT NULL,
    balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0),
    r05 INTEGER NOT NULL DEFAULT 0,
    r06 INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS game_records (
    member_id INTEGER NOT NULL REFERENCES members(id),
    prefix TEXT NOT NULL,
    kon INTEGER NOT NULL DEFAULT 0,
    best INTEGER NOT NULL DEFAULT 0,
    rating REAL NOT NULL DEFAULT 0,
    r1 INTEGER NOT NULL DEFAULT 0,
    r2 INTEGER NOT NULL DEFAULT 0,
    last_score INTEGER NOT NULL DEFAULT 0,
    game_open INTEGER NOT NULL DEFAULT 0,
    rated_seq INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (member_id, prefix)
);
CREATE INDEX IF NOT EXISTS game_records_rank ON game_records (prefix, rating DESC, rated_seq);
CREATE TABLE IF NOT EXISTS profiles (
    member_id INTEGER PRIMARY KEY REFERENCES members(id),
    fields TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    id INTEGER PRIMARY KEY,
    token_hash TEXT NOT NULL UNIQUE,
    member_id INTEGER NOT NULL REFERENCES members(id),
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS pending_transfers (
    id INTEGER PRIMARY KEY,
    session_id INTEGER NOT NULL REFERENCES sessions(id),
    recipient_id INTEGER NOT NULL REFERENCES members(id),
    amount INTEGER NOT NULL CHECK (amount > 0),
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS wtt_entries (
    id INTEGER PRIMARY KEY,
    gid INTEGER NOT NULL,
    score INTEGER NOT NULL,
    nick TEXT NOT NULL,
    country TEXT NOT NULL,
    city TEXT NOT NULL,
    sex TEXT NOT NULL,
    version TEXT NOT NULL,
    r9 TEXT NOT NULL,
    r10 TEXT NOT NULL,
    place INTEGER NOT NULL,
    session_id INTEGER,
    rewarded INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS wtt_entries_rank ON wtt_entries (gid, score DESC, id);
CREATE INDEX IF NOT EXISTS wtt_entries_session ON wtt_entries (session_id) WHERE session_id IS NOT NULL;
-- Entries per score, so that an entry's place is a sum over distinct scores, not a scan.
CREATE TABLE IF NOT EXISTS wtt_score_counts (
    gid INTEGER NOT NULL,
    score INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    PRIMARY KEY (gid, score)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS statistics (
    gid INTEGER PRIMARY KEY,
    starts INTEGER NOT NULL DEFAULT 0,
    uniques INTEGER NOT NULL DEFAULT 0,
    likes INTEGER NOT NULL DEFAULT 0,
    last_like TEXT NOT NULL DEFAULT '',
    last_like_date TEXT NOT NULL DEFAULT '#',
    x1 INTEGER NOT NULL DEFAULT 0, x2 INTEGER NOT NULL DEFAULT 0, x3 INTEGER NOT NULL DEFAULT 0,
    x4 INTEGER NOT NULL DEFAULT 0, x5 INTEGER NOT NULL DEFAULT 0, x6 INTEGER NOT NULL DEFAULT 0,
    x7 INTEGER NOT NULL DEFAULT 0, x8 INTEGER NOT NULL DEFAULT 0, x9 INTEGER NOT NULL DEFAULT 0,
    x10 INTEGER NOT NULL DEFAULT 0, x11 INTEGER NOT NULL DEFAULT 0, x12 INTEGER NOT NULL DEFAULT 0,
    games INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS zarns_ledger (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    from_id INTEGER,
    to_id INTEGER,
    amount INTEGER NOT NULL,
    at INTEGER NOT NULL
);
PRAGMA user_version = 1;
