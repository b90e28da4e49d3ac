/*
 * Wraps one SQLite connection and the statements prepared on it, turning SQLite error codes into
 * exceptions. prepareQuery() creates a Statement that the connection owns through _statements
 * until it is dropped or the connection ends. Statements share the connection's _inTransaction
 * flag: outside a transaction execute() finalizes the statement after one run, while inside one
 * prepare() rewinds it for another. prepareQuery() rolls back an open transaction, so the
 * statements a transaction needs are prepared before beginTransaction(). Destructors may throw,
 * but log the error instead while another exception unwinds.
 */
#include "commons/GoogleSafebrowsingApi/LocalSqliteDB.h"

#include "NUXInterface.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// Returns a copy because SQLite may overwrite or free its own text on a later call with the same
// handle.
std::string errmsg(sqlite3* db)
{
    const char* text = sqlite3_errmsg(db);
    return text ? std::string(text) : std::string();
}

// A destructor that may throw must not do so while the unwinding of another exception calls it.
bool unwinding(int uncaughtAtStart)
{
    // Compares with the count taken at construction. An object built while one exception is
    // already unwinding starts at 1, and a count of 1 at its end means that nothing new was
    // thrown, so it may still throw.
    return std::uncaught_exceptions() > uncaughtAtStart;
}

void logDropped(const char* where, const std::exception& e)
{
    NUX_Print(1, 0, "ERROR: %s: error dropped while another exception unwinds: %s\n", where, e.what());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connection

LocalSqliteDB::LocalSqliteDB(const std::string& path)
    : _db(nullptr), _inTransaction(false), _uncaught(std::uncaught_exceptions())
{
    // SQLITE_OPEN_FULLMUTEX makes SQLite serialise calls on the handle; it does not cover this
    // class's own _statements and _inTransaction.
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message is read before the close because it belongs to the handle.
        std::string text = "ERROR: LocalSqliteDB::LocalSqliteDB(): can't init sqlite3 db: " + errmsg(_db);
        sqlite3_close(_db);  // the handle a failed open leaves behind would leak otherwise
        _db = nullptr;
        throw std::logic_error(text);
    }
    const char* failure = nullptr;
    if (sqlite3_busy_timeout(_db, 100) != SQLITE_OK)
        failure = "ERROR: LocalSqliteDB::LocalSqliteDB(): can't set db timeout: ";
    // One busy handler per connection: this replaces the timeout, so waits retry without limit.
    else if (sqlite3_busy_handler(_db, &LocalSqliteDB::busyHandler, nullptr) != SQLITE_OK)
        failure = "ERROR: LocalSqliteDB::LocalSqliteDB(): can't set db busy handler: ";
    // The destructor does not run for an object whose constructor throws, so the handle has to be
    // closed here.
    if (failure) {
        std::string text = failure + errmsg(_db);
        sqlite3_close(_db);
        _db = nullptr;
        throw std::logic_error(text);
    }
}

LocalSqliteDB::~LocalSqliteDB() noexcept(false)
{
    // Every step runs even when an earlier one fails, so the handle is always closed; the first
    // error is the one reported.
    std::exception_ptr first;
    // The order matters: roll back while the connection is usable, then delete the statements,
    // then close. sqlite3_close() refuses with SQLITE_BUSY while a statement is not finalized.
    if (_inTransaction) {
        try {
            rollbackTransaction();
        } catch (...) {
            first = std::current_exception();
        }
    }
    while (!_statements.empty()) {
        Statement* statement = _statements.front();
        // Erased before the deletion, so the loop moves on even when the deletion throws.
        _statements.erase(_statements.begin());
        try {
            delete statement;
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (sqlite3_close(_db) != SQLITE_OK && !first) {
        first = std::make_exception_ptr(
            std::runtime_error("ERROR: LocalSqliteDB::~LocalSqliteDB(): can't close sqlite3 db: " + errmsg(_db)));
    }
    if (!first)
        return;
    if (unwinding(_uncaught)) {
        try {
            std::rethrow_exception(first);
        } catch (const std::exception& e) {
            logDropped("LocalSqliteDB::~LocalSqliteDB()", e);
        } catch (...) {
        }
        return;
    }
    std::rethrow_exception(first);
}

// A nonzero return tells SQLite to try the lock again. SQLite can still report SQLITE_BUSY without
// calling the handler where waiting would deadlock.
int LocalSqliteDB::busyHandler(void*, int)
{
    return 1;
}

LocalSqliteDB& LocalSqliteDB::beginTransaction()
{
    if (_inTransaction)
        throw std::logic_error("ERROR: LocalSqliteDB::beginTransaction(): another transaction is ongoing");
    if (sqlite3_exec(_db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::beginTransaction(): can't exec sql: " + errmsg(_db));
    // Set only once SQLite has accepted the BEGIN; existing statements see the change through
    // their reference to this flag.
    _inTransaction = true;
    return *this;
}

LocalSqliteDB& LocalSqliteDB::commitTransaction()
{
    if (!_inTransaction)
        throw std::logic_error("ERROR: LocalSqliteDB::commitTransaction(): not in transaction");
    if (sqlite3_exec(_db, "COMMIT TRANSACTION;", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::commitTransaction(): can't exec sql: " + errmsg(_db));
    // A failed COMMIT throws before this line, so the flag stays set and the caller can try again
    // or roll back.
    _inTransaction = false;
    return *this;
}

LocalSqliteDB& LocalSqliteDB::rollbackTransaction()
{
    if (!_inTransaction)
        throw std::logic_error("ERROR: LocalSqliteDB::rollbackTransaction(): not in transaction");
    if (sqlite3_exec(_db, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::rollbackTransaction(): can't exec sql: " + errmsg(_db));
    _inTransaction = false;
    return *this;
}

// The returned reference is valid until dropStatement(), dropStatements() or the connection's
// destructor deletes the statement; the caller must not delete it.
LocalSqliteDB::Statement& LocalSqliteDB::prepareQuery(const std::string& sql)
{
    // A transaction left open (by an exception, typically) is discarded before anything new runs.
    if (_inTransaction)
        rollbackTransaction();
    // The flag goes in by reference, so a statement prepared now notices a transaction begun
    // later.
    Statement* statement = new Statement(*this, _db, _inTransaction, sql);
    try {
        _statements.push_back(statement);
    } catch (...) {
        // Without a registry entry nothing would own the statement, and it would leak.
        delete statement;
        throw;
    }
    return *statement;
}

void LocalSqliteDB::dropStatement(Statement& statement)
{
    // Searched by address; a statement that is not registered with this connection is left alone.
    auto it = std::find(_statements.begin(), _statements.end(), &statement);
    if (it == _statements.end())
        return;
    _statements.erase(it);  // gone from the registry even when the deletion raises
    delete &statement;
}

// An exception from one deletion ends the loop. That statement is already off the registry and the
// rest stay on it, so a second call carries on with them.
void LocalSqliteDB::dropStatements()
{
    while (!_statements.empty()) {
        Statement* statement = _statements.front();
        _statements.erase(_statements.begin());
        delete statement;
    }
}

// ---------------------------------------------------------------------------------------------
// Statement

LocalSqliteDB::Statement::Statement(LocalSqliteDB& db, sqlite3* handle, bool& inTransaction, const std::string& sql)
    : _localDb(db), _db(handle), _stmt(nullptr), _bindIndex(1), _columnIndex(0), _inTransaction(inTransaction)
{
    // The null tail argument means only the first statement in sql is compiled and text after it
    // is ignored. SQL with nothing but blanks or comments succeeds with a null _stmt, which
    // requirePrepared() reports at first use.
    if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
        throw std::runtime_error("ERROR: LocalSqliteDB::Statement::Statement(): can't prepare query: " + sql + "; " +
                                 errmsg(_db));
    }
}

LocalSqliteDB::Statement::~Statement() noexcept(false)
{
    if (!_stmt)
        return;
    // Stricter than unwinding(): no starting count is kept, so an exception in flight that is
    // older than this statement also turns the error into a log line.
    if (std::uncaught_exceptions() > 0) {
        // Deleted on some unwinding path: report instead of raising a second exception.
        try {
            finalize();
        } catch (const std::exception& e) {
            logDropped("LocalSqliteDB::Statement::~Statement()", e);
        }
        return;
    }
    finalize();
}

// _stmt is null after finalize(), so this catches a statement used again after execute() outside a
// transaction, before SQLite is handed a null handle.
void LocalSqliteDB::Statement::requirePrepared(const char* method) const
{
    if (!_stmt)
        throw std::logic_error(std::string("ERROR: LocalSqliteDB::Statement::") + method +
                               "(): statement hasn't been prepared");
}

// Makes a statement ready for its next run inside a transaction: parameters go back to NULL, the
// cursor rewinds and both running indices restart. Call it before binding again, since SQLite
// rejects binds on a statement that has been stepped and not reset.
LocalSqliteDB::Statement& LocalSqliteDB::Statement::prepare()
{
    requirePrepared("prepare");
    if (!_inTransaction)
        throw std::logic_error("ERROR: LocalSqliteDB::Statement::prepare(): not in transaction");
    if (sqlite3_clear_bindings(_stmt) != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::Statement::prepare(): can't clear bindings: " + errmsg(_db));
    // sqlite3_reset() repeats the error of a failed last step, so prepare() can throw after a
    // failed next() although the statement was reset.
    if (sqlite3_reset(_stmt) != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::Statement::prepare(): can't reset: " + errmsg(_db));
    _columnIndex = 0;
    _bindIndex = 1;
    return *this;
}

LocalSqliteDB::Statement& LocalSqliteDB::Statement::bindInt(unsigned int index, int value)
{
    requirePrepared("bindInt");
    // Parameters count from 1. After bindInt(3, 7), a bindInt(8) without index fills parameter 4.
    // The index moves on even when the bind fails.
    _bindIndex = index + 1;
    if (sqlite3_bind_int(_stmt, static_cast<int>(index), value) != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::Statement::bindInt(): can't bind int; " + errmsg(_db));
    return *this;
}

LocalSqliteDB::Statement& LocalSqliteDB::Statement::bindInt(int value)
{
    return bindInt(_bindIndex, value);
}

LocalSqliteDB::Statement& LocalSqliteDB::Statement::bindText(unsigned int index, const std::string& value)
{
    requirePrepared("bindText");
    _bindIndex = index + 1;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be a temporary. The explicit
    // length keeps embedded zero bytes, and an empty string is bound as empty text, not NULL.
    if (sqlite3_bind_text(_stmt, static_cast<int>(index), value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::Statement::bindText(): can't bind text: " + value + "; " +
                                 errmsg(_db));
    return *this;
}

LocalSqliteDB::Statement& LocalSqliteDB::Statement::bindText(const std::string& value)
{
    return bindText(_bindIndex, value);
}

LocalSqliteDB::Statement& LocalSqliteDB::Statement::bindBlob(unsigned int index, const std::string& value)
{
    requirePrepared("bindBlob");
    _bindIndex = index + 1;
    // data() is not null even for an empty string, so that binds a zero-length blob, not NULL.
    if (sqlite3_bind_blob(_stmt, static_cast<int>(index), value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::Statement::bindBlob(): can't bind text: " + value + "; " +
                                 errmsg(_db));
    return *this;
}

LocalSqliteDB::Statement& LocalSqliteDB::Statement::bindBlob(const std::string& value)
{
    return bindBlob(_bindIndex, value);
}

// Steps to the next row: true when a row is ready to read, false when the statement has finished.
bool LocalSqliteDB::Statement::next()
{
    requirePrepared("next");
    // Reads without an index start again at the first column on each row.
    _columnIndex = 0;
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw std::runtime_error("ERROR: LocalSqliteDB::Statement::next(): can't step statement: " + errmsg(_db));
}

// Runs one step and ignores a row it may bring, so it suits statements without results. Outside a
// transaction the statement is finalized and cannot be bound or run again; inside one it stays for
// prepare().
LocalSqliteDB::Statement& LocalSqliteDB::Statement::execute()
{
    try {
        next();
    } catch (const std::exception&) {
        // SQLite repeats the step's error on finalization; finalize's exception then wins.
        if (!_inTransaction)
            finalize();
        throw;
    }
    if (!_inTransaction)
        finalize();
    return *this;
}

std::string LocalSqliteDB::Statement::textColumn(unsigned int column)
{
    requirePrepared("textColumn");
    // Columns count from 0, unlike parameters. After textColumn(2), a read without index takes
    // column 3.
    _columnIndex = column + 1;
    const unsigned char* text = sqlite3_column_text(_stmt, static_cast<int>(column));
    if (!text)
        return std::string();
    // Asked after sqlite3_column_text(), so the length is that of the converted UTF-8 text; with
    // it, embedded zero bytes survive. A NULL column has already returned as an empty string.
    int length = sqlite3_column_bytes(_stmt, static_cast<int>(column));
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

std::string LocalSqliteDB::Statement::textColumn()
{
    return textColumn(_columnIndex);
}

int LocalSqliteDB::Statement::intColumn(unsigned int column)
{
    requirePrepared("intColumn");
    _columnIndex = column + 1;
    // SQLite converts the value: NULL and text without a leading number read as 0.
    return sqlite3_column_int(_stmt, static_cast<int>(column));
}

int LocalSqliteDB::Statement::intColumn()
{
    return intColumn(_columnIndex);
}

void LocalSqliteDB::Statement::finalize()
{
    // Finalizing a null _stmt is a harmless no-op that reports SQLITE_OK. For a statement whose
    // last step failed, that step's error comes back here.
    int rc = sqlite3_finalize(_stmt);
    _stmt = nullptr;  // SQLite releases the statement whatever it reports
    if (rc != SQLITE_OK)
        throw std::runtime_error("ERROR: LocalSqliteDB::Statement::finalize(): can't finalize statement: " +
                                 errmsg(_db));
    _bindIndex = 1;
    _columnIndex = 0;
}

LocalSqliteDB& LocalSqliteDB::Statement::getDB()
{
    return _localDb;
}

// ---------------------------------------------------------------------------------------------
// StatementDropper

LocalSqliteDB::StatementDropper::StatementDropper(Statement& statement)
    : _statement(statement), _uncaught(std::uncaught_exceptions())
{
}

// Drops the statement when the scope ends, by return or by exception. The statement must still
// exist then, because getDB() is called on it, so code inside the scope must not drop it itself.
LocalSqliteDB::StatementDropper::~StatementDropper() noexcept(false)
{
    if (!unwinding(_uncaught)) {
        _statement.getDB().dropStatement(_statement);
        return;
    }
    try {
        _statement.getDB().dropStatement(_statement);
    } catch (const std::exception& e) {
        logDropped("LocalSqliteDB::StatementDropper::~StatementDropper()", e);
    }
}
