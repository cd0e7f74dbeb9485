// A clean build state for one statement test: empty register pool, symbol
// tables, label counter, block buffers and a section line array.
#pragma once

#include "compile_error.h"
#include "compiler_state.h"
#include "control_flow.h"
#include "sharc/chip/chip_tables.h"
#include "text_utils.h"

#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "sharc/expr/store.h"
#include "sharc/front/front_state.h"
#include "sharc/stmt/statement_table.h"
#include "sharc/stmt/statements.h"
#include "sharc/stmt/stmt_state.h"

#include "sharc/expr/expr_state.h"
#include "sharc/target.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

class StmtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The target's one reset, then what a statement test starts from.
        SharcTarget().reset();
        g_InitCodeStart = 0;
        g_InitBoundRegisters_adsp.clear();
        g_SectionOutputLines = &m_Section;
        g_HighPriorityProcess = 0;
        g_InInitPart = 0;
        g_CurrentSection = 3;
        g_ProcessNumber = 1;
        g_System16Bit = 0;
        g_TraceEnabled = 0;
        g_TraceThisLoop = 0;
        g_ExprState_adsp.debugMode = 0;
        g_ExprState_adsp.languageEnglish = 1;
        MainFrame().BeginBuild();
    }
    void TearDown() override { SharcTarget().reset(); }

    // Local integer, float and string scalars as the declarations enter them.
    void DeclareInt(const std::string& name) { g_VariableMap[name] = "@ILN@LD" + name; }
    void DeclareFloat(const std::string& name) { g_VariableMap[name] = "@KLN@LD" + name; }

    template <class T> std::string Gen(const std::string& line, int processor = 21062) {
        T statement(processor);
        return statement.Generate(line);
    }
    template <class T> int ErrorOf(const std::string& line, int processor = 21062) {
        try {
            T statement(processor);
            statement.Generate(line);
        } catch (const CCompilerexception& e) {
            return e.m_ErrorNumber;
        }
        return 0;
    }
    // What the expression compiler emits for `expr` into `reg`, with the pool as it is.
    // `reserved` lists the registers the statement holds at that point.
    static std::string Int(const std::string& expr, const std::string& reg,
                           std::initializer_list<const char*> reserved = {}, int processor = 21062) {
        const int labels = g_InternalLabelCounter;
        PushRegisterPoolState_adsp();
        for (const char* r : reserved)
            MarkRegisterInUse_adsp(r);
        MarkRegisterInUse_adsp(reg);
        std::string code = CompileIntegerExpression_adsp(expr, reg, processor);
        PopRegisterPoolState_adsp();
        g_InternalLabelCounter = labels;
        return code;
    }
    // No register of the pool is reserved (every statement gives its own back).
    static bool PoolIsEmpty() {
        for (int i = 0; i < kRegisterSlots_adsp; ++i)
            if (g_RegisterInUse_adsp[i]) return false;
        return true;
    }
    static bool EndsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    // The front end's routing of statement texts, for whole-block layouts: a
    // text goes where the lines before the statement went (ENDSELECT: where
    // the lines after it go); JUMP_IF_FALSE reaches exactly the next line.
    void Walk(const std::vector<std::string>& lines, int processor = 21062) {
        std::unordered_map<std::string, Ctocken_adsp*> map;
        StatementPrototypes_adsp prototypes = CreateStatementPrototypes_adsp(processor);
        for (auto& [key, p] : prototypes)
            map[key] = p.get();
        bool jumpIfFalseSeen = false;
        for (const std::string& line : lines) {
            if (jumpIfFalseSeen) {
                jumpIfFalseSeen = false;
                g_JumpIfFalseFlag = 0;
            }
            if (g_JumpIfFalseFlag) jumpIfFalseSeen = true;
            if (line.rfind("IF ", 0) == 0) g_IfWithoutThen = line.find("THEN") == std::string::npos;
            std::string key = line.substr(0, line.find(' '));
            key = key.substr(0, key.find('('));
            const bool keyword = key == "IF" || key == "FOR" || key == "UNTIL";
            if (!keyword && line.find('=') != std::string::npos) key = "=";
            ASSERT_TRUE(map.count(key)) << line;
            const int inside = g_InsideBranchBlock;
            const int block = g_CurrentBlockIndex;
            const std::string text = map[key]->Generate(line);
            if (text.empty()) continue;
            const bool after = key == "ENDSELECT";
            if (after ? g_InsideBranchBlock : inside)
                g_BlockLabelLists.at(after ? g_CurrentBlockIndex : block)->push_back(text);
            else
                m_Section.push_back(text);
        }
    }
    // The section's lines followed by its blocks, as the driver places them.
    std::vector<std::string> Placed() const {
        std::vector<std::string> all = m_Section;
        for (const auto& block : g_BlockLabelLists)
            if (block) all.insert(all.end(), block->begin(), block->end());
        return all;
    }

    std::vector<std::string> m_Section;
};
