#pragma once

class SqliteDatabase;

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() succeeded, so a batch that
// fails half-way (or a thrown exception) leaves no row of it behind.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase &db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteDatabase &m_db;
    bool m_done = false;
};
