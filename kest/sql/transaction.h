#pragma once
// Value handle of one level of nested transactions: the outermost level is a plain
// transaction, inner levels are savepoints named after their depth. A level whose last handle
// goes before it was finished is rolled back quietly.

#include <memory>

namespace kest::sql {

class connection;
struct transaction_data;

class transaction {
public:
    explicit transaction(connection& conn);

    void commit();
    void commit_and_continue();
    void rollback_and_continue();
    void rollback();
    bool active() const noexcept;

private:
    std::shared_ptr<transaction_data> data_;
};

} // namespace kest::sql
