#pragma once
// The statements of the query language the program writes, as a tree. Names
// and texts are UTF-8.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvx::dao::internal {

struct SelectStmt;

struct Expr {
    enum class Kind {
        Null,
        Integer,  // text: the digits
        Real,     // text: the number as written
        String,   // text: the value
        Date,     // number: the day number
        Boolean,  // number: -1 or 0
        Column,   // qualifier . text
        Star,     // qualifier.* or *
        Function, // text: upper-case name without "$"
        Unary,    // text: "NOT", "-" or "+"
        Binary,   // text: the operator in upper case
        Like,
        Between,
        In,
        IsNull,
        Exists,
        Subquery,
    };
    Kind kind = Kind::Null;
    std::string text;
    std::string qualifier;
    double number = 0;
    bool negated = false; // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<SelectStmt> subquery;
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;
    std::string alias;
};

struct FromItem {
    enum class Kind { Table, Subquery, Join } kind = Kind::Table;
    std::string name; // table
    std::string alias;
    std::unique_ptr<SelectStmt> subquery;
    std::string joinType; // "INNER", "LEFT", "RIGHT"
    std::unique_ptr<FromItem> left;
    std::unique_ptr<FromItem> right;
    ExprPtr on;
};

struct OrderTerm {
    ExprPtr expr;
    bool descending = false;
};

struct SelectStmt {
    bool distinct = false;
    bool distinctRow = false;
    std::optional<long long> top;
    bool topPercent = false;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<FromItem>> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::vector<OrderTerm> orderBy;
    std::unique_ptr<SelectStmt> unionNext;
    bool unionAll = false;
};

struct Assignment {
    ExprPtr column;
    ExprPtr value;
};

struct SqlStatement {
    enum class Kind { Select, Update, Delete, Insert } kind = Kind::Select;
    std::unique_ptr<SelectStmt> select; // Select, or the source of Insert
    std::string table;                  // Update, Delete, Insert
    std::vector<Assignment> assignments;
    ExprPtr where;
    std::vector<std::string> columns; // Insert
    std::vector<ExprPtr> values;      // Insert ... VALUES
};

} // namespace tvx::dao::internal
