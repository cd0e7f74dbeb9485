// The base of every keyword generator object, and what the record of one
// compiled argument of one use of a keyword holds on every target.
#pragma once

#include <memory>
#include <string>

// One object per keyword serves every use of it in a build.
class CBasetocken_core {
public:
    CBasetocken_core() = default;
    explicit CBasetocken_core(std::string keyword) : m_Keyword(std::move(keyword)) {}
    virtual ~CBasetocken_core() = default;

    int m_LibraryFlag = 0;
    int m_VolatileFlag = 0;
    std::string m_Keyword;
};

// One compiled argument of one use of a keyword, over the target's token
// list. Everything per use lives here because the prototype is shared.
template <class TokenList> struct CParaOpt_core {
    CParaOpt_core() : m_Tokens(std::make_unique<TokenList>()) { m_Tokens->reserve(10); }
    std::unique_ptr<TokenList> m_Tokens;
    int m_DataType = 3;
    int m_IsConstant = 0;
    // The constant in the expression compiler's form (hex digits for integers).
    std::string m_ConstantText;
};

// What one piece of an expression is: the kinds every target's expression
// token is one of (a target's token class takes them as its own names).
struct TokenKinds_core {
    enum Kind {
        kNone = 0,
        kOpen = 1,
        kClose = 2,
        kOperator = 3,
        kConstant = 4,
        kValue = 5,
        kCall = 6,
        kText = 7
    };
};
