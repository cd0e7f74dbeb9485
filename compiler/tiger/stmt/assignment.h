// The "=" statement: the value computed into a register and stored into
// the target, or the delay of a process reprogrammed.
#pragma once

#include "tiger/stmt/generator.h"

class Cgleicht_tiger : public Ctocken_tiger {
public:
    explicit Cgleicht_tiger(int processorCode) : Ctocken_tiger("=", processorCode, 1) {}
    // The preload code of the value.
    std::string EvaluateArguments(std::string line, ArgumentList_tiger& arguments) override;
    // The load code of the value and the store; the arguments are released.
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override;

private:
    // Target and value of the line; the two steps of a statement split the
    // same line, so the last split is kept.
    void Split(const std::string& line, std::string& target, std::string& value);
    std::string m_SplitLine, m_SplitTarget, m_SplitValue;
};
