// An in-memory SQLite database for the differential test: create tables, insert rows of text
// values, and run a query that gives back every row as a list of byte strings. Failures throw
// std::runtime_error with SQLite's message and the statement.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace relalg {

class SqliteDatabase {
 public:
  SqliteDatabase() {
    if (sqlite3_open(":memory:", &handle_) != SQLITE_OK) {
      std::string message = sqlite3_errmsg(handle_);
      sqlite3_close(handle_);
      throw std::runtime_error("cannot open an in-memory SQLite database: " + message);
    }
  }
  ~SqliteDatabase() { sqlite3_close(handle_); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error != nullptr ? error : "unknown error";
      sqlite3_free(error);
      throw std::runtime_error("SQLite: " + message + " in: " + sql);
    }
  }

  // Inserts one row; every value is bound as text, byte for byte.
  void insertRow(const std::string& quotedTable, const std::vector<std::string>& values) {
    std::string sql = "INSERT INTO " + quotedTable + " VALUES(";
    for (std::size_t i = 0; i < values.size(); ++i) sql += i == 0 ? "?" : ",?";
    sql += ")";
    Statement statement(*this, sql);
    for (std::size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(statement.get(), static_cast<int>(i + 1), values[i].data(),
                        static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) fail(sql);
  }

  // Every row of the query's result, each as its column values' bytes.
  std::vector<std::vector<std::string>> query(const std::string& sql) {
    Statement statement(*this, sql);
    std::vector<std::vector<std::string>> rows;
    int columns = sqlite3_column_count(statement.get());
    for (;;) {
      int step = sqlite3_step(statement.get());
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) fail(sql);
      std::vector<std::string>& row = rows.emplace_back();
      for (int i = 0; i < columns; ++i) {
        const unsigned char* text = sqlite3_column_text(statement.get(), i);
        int bytes = sqlite3_column_bytes(statement.get(), i);
        row.emplace_back(text == nullptr ? "" : reinterpret_cast<const char*>(text),
                         static_cast<std::size_t>(bytes));
      }
    }
    return rows;
  }

 private:
  class Statement {
   public:
    Statement(SqliteDatabase& database, const std::string& sql) {
      if (sqlite3_prepare_v2(database.handle_, sql.c_str(), static_cast<int>(sql.size()),
                             &statement_, nullptr) != SQLITE_OK)
        database.fail(sql);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }

   private:
    sqlite3_stmt* statement_ = nullptr;
  };

  [[noreturn]] void fail(const std::string& sql) {
    throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(handle_) + " in: " + sql);
  }

  sqlite3* handle_ = nullptr;
};

}  // namespace relalg
