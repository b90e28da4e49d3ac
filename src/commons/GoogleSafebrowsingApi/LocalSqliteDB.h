// The Safe Browsing client's only road to SQLite.
//
// One LocalSqliteDB is one connection to the list database file. The facade opens two on the same
// file (lookups and the update loop), so a connection runs in SQLite's serialized mode with a busy
// handler that retries a locked database at once and without limit: each side waits for the
// other's locks instead of failing.
//
// The connection owns every statement prepared on it (callers hold references) and keeps one
// transaction flag that its statements see. The three ways the callers work:
//   1. one write outside a transaction: prepareQuery, binds, execute (finalizes), dropStatement;
//   2. a query: prepareQuery, binds, a StatementDropper, next() until false, column reads;
//   3. many writes in one transaction: prepare every statement first (prepareQuery rolls back an
//      open transaction), beginTransaction, per row prepare/binds/execute, commit or rollback,
//      then drop the statements.
// Text and blob binds pass the exact byte length and text columns are read by byte count, so raw
// digest bytes and zero bytes survive both ways.
//
// REQUIRES: a connection and its statements are used by one thread at a time.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

class LocalSqliteDB {
public:
    class Statement {
    public:
        // Prepares the first SQL statement of `sql` on `handle`; only prepareQuery calls it.
        Statement(LocalSqliteDB& db, sqlite3* handle, bool& inTransaction, const std::string& sql);
        // Finalizes the statement when it is still prepared. A finalization error raised while
        // another exception unwinds is logged and dropped instead.
        virtual ~Statement() noexcept(false);

        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        // Readies the statement for another execution inside the open transaction: bindings
        // cleared, reset, bind position 1, column position 0.
        Statement& prepare();

        // Each bind moves the next free position to index + 1 (also when SQLite refuses).
        Statement& bindInt(unsigned int index, int value);
        Statement& bindInt(int value);
        Statement& bindText(unsigned int index, const std::string& value);
        Statement& bindText(const std::string& value);
        Statement& bindBlob(unsigned int index, const std::string& value);
        Statement& bindBlob(const std::string& value);

        // One step: true when a row is ready, false at the end. Column position back to 0.
        bool next();
        // One step whose result is ignored, then finalize() unless a transaction is open.
        Statement& execute();

        // Reads move the next column to column + 1. SQL NULL reads as "".
        std::string textColumn(unsigned int column);
        std::string textColumn();
        int intColumn(unsigned int column);
        int intColumn();

        // Releases the SQLite statement (a no-op success when already released).
        void finalize();
        LocalSqliteDB& getDB();

    private:
        void requirePrepared(const char* method) const;

        LocalSqliteDB& _localDb;
        sqlite3* _db;
        sqlite3_stmt* _stmt;
        unsigned int _bindIndex;
        unsigned int _columnIndex;
        bool& _inTransaction;
    };

    // Scope guard: hands the statement back to its connection when the scope ends. While another
    // exception unwinds, a finalization error is logged and dropped so that it cannot end the
    // process.
    class StatementDropper {
    public:
        explicit StatementDropper(Statement& statement);
        virtual ~StatementDropper() noexcept(false);

        StatementDropper(const StatementDropper&) = delete;
        StatementDropper& operator=(const StatementDropper&) = delete;

    private:
        Statement& _statement;
        int _uncaught;
    };

    // Opens (creating when missing) the file read-write in serialized mode and installs the busy
    // handler. Failures raise std::logic_error.
    explicit LocalSqliteDB(const std::string& path);
    // Rolls back an open transaction, deletes every statement, closes the connection. May throw on
    // purpose: a connection that fails to close reports it to its owner.
    virtual ~LocalSqliteDB() noexcept(false);

    LocalSqliteDB(const LocalSqliteDB&) = delete;
    LocalSqliteDB& operator=(const LocalSqliteDB&) = delete;

    LocalSqliteDB& beginTransaction();
    LocalSqliteDB& commitTransaction();
    LocalSqliteDB& rollbackTransaction();

    // Rolls back an open transaction first, then prepares and registers a new statement.
    Statement& prepareQuery(const std::string& sql);
    // Deletes the statement; one the registry does not hold is ignored.
    void dropStatement(Statement& statement);
    void dropStatements();

    // Always 1: SQLite retries a locked database at once, without limit.
    static int busyHandler(void*, int);

    // The raw handle, for the few callers that need SQLite directly (tests, diagnostics).
    sqlite3* handle() const { return _db; }
    bool inTransaction() const { return _inTransaction; }
    size_t statementCount() const { return _statements.size(); }

private:
    sqlite3* _db;
    // Emptied entries are removed, so the registry holds only live statements.
    std::vector<Statement*> _statements;
    bool _inTransaction;
    int _uncaught;
};
