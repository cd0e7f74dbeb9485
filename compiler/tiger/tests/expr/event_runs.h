// The EVENT section of a source built through the front end, as the text
// machine runs it: the code behind the priority's event entry up to the end
// of the part, optimised at the level asked for.
#pragma once

#include "tiger/front/front_state.h"
#include "tiger/opt/optimizer.h"
#include "tiger/tests/front/front_fixture.h"

#include "text_utils.h"

#include <string>
#include <vector>

class TigerEventRuns : public TigerFront {
protected:
    // `declarations` stand before INIT:, `body` after EVENT:.
    std::vector<std::string> EventCode(const std::string& declarations, const std::string& body, int level,
                                       int high) {
        context.request.optimize = level > 0;
        EXPECT_EQ(Build(declarations + "INIT:\nEVENT:\n" + body + "FINISH:\n", 1, 0, high), 0) << body;
        // A line with an error is left out of the code: none may have one.
        for (const BuildMessage& m : messages.Messages())
            if (m.kind == BuildMessage::Error)
                ADD_FAILURE() << "line " << m.lineNumber << ": error " << m.errorNumber << "\n" << body;
        if (level > 0) OptimizeAssembly_tiger(context, g_AsmLines_tiger, 0x6000, 1, 0, level);
        std::vector<std::string> code = EventLines(high);
        EXPECT_FALSE(code.empty()) << body;
        return code;
    }
    // The code as one text, for a failure's message.
    static std::string Listing(const std::vector<std::string>& code) {
        std::string listing;
        for (const std::string& element : code)
            listing += element;
        return listing;
    }
};
