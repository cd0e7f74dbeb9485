/*
 * Looks up imported library routines and appends the assembly text that surrounds a call to one.
 * The enter functions raise the shared g_CallNestingDepth and point I0 at the routine's frame;
 * LeaveLibraryFrame_adsp lowers the depth and restores I0. The depth chooses between the outermost
 * and the nested text, so enters and leaves must pair up, and both ends need the same frame
 * description.
 */
#include "library_callee.h"

#include "builtin_call.h"
#include "front/front_state.h"
#include "register_pool.h"
#include "stmt/ctocken_adsp.h"

CLibCallee_adsp* FindLibraryProcedure_adsp(const std::string& name) {
    // An entry of that name that does not implement CLibCallee_adsp gives nullptr as well, because
    // the cast is checked at run time.
    return dynamic_cast<CLibCallee_adsp*>(g_StatementMap.Find(name));
}

CLibCallee_adsp* FindLibraryFunction_adsp(const std::string& name) {
    return dynamic_cast<CLibCallee_adsp*>(g_FunctionMap.Find(name));
}

namespace {

std::string ProcessStructPointerLoad(const LibraryFrame_adsp& frame) {
    return frame.spaced ? "I0 = DM( @IGN@LD@@PROCESSSTRUKT ) ;\n" : "I0 = DM( @IGN@LD@@PROCESSSTRUKT );\n";
}

} // namespace

void EnterLibraryFrame_adsp(std::string& code, const LibraryFrame_adsp& frame) {
    ++g_CallNestingDepth;
    std::string top = AllocRRegister_adsp(1);
    std::string work = AllocRRegister_adsp(1);
    if (!frame.plainCall.empty()) {
        code += frame.plainCall;
    } else if (g_CallNestingDepth <= 1) {
        code += ProcessStructPointerLoad(frame);
        if (frame.advance) {
            code += work + " = " + frame.words + " ;\n";
            code += top + " = DM( 10 , I0 );\n";
            code += work + " = " + top + " + " + work + " ;\n";
            // The two instructions written after the call text fill its delay slots, so the raised
            // top is stored and I0 set before the routine starts. With a top of 0x200 and words of
            // 0x20, DM(10) becomes 0x220 and I0 becomes 0x200.
            code += frame.delayedCall;
            code += "DM( 10 , I0 ) = " + work + " ;\n";
        } else {
            code += frame.delayedCall;
            code += top + " = DM( 10 , I0 );\n";
        }
        code += "I0 = " + top + " ;\n";
    } else {
        std::string outer = AllocRRegister_adsp(1);
        code += outer + " = I0 ;\n";
        code += "I0 = @IGN@LD@@PROCESSSTRUKTGL;\n";
        code += work + " = DM( M5 , I0 );\n";
        code += "I0 = " + work + " ;\n";
        if (frame.advance) code += work + " = " + frame.words + " ;\n";
        code += top + " = DM( 10 , I0 );\n";
        if (frame.advance) {
            code += work + " = " + top + " + " + work + " ;\n";
            code += "DM( 10 , I0 ) = " + work + " ;\n";
        }
        // Here the slots take the I0 load and the saving of the caller's I0, so the new top has to
        // be stored before the call.
        code += frame.delayedCall;
        code += "I0 = " + top + " ;\n";
        code += "DM( 0 , I0 ) = " + outer + " ;\n";
        FreeRegister_adsp(outer);
    }
    FreeRegister_adsp(top);
    FreeRegister_adsp(work);
}

void EnterArgumentBlockFrame_adsp(std::string& code, const std::string& block, const std::string& label,
                                  const std::string& call) {
    ++g_CallNestingDepth;
    std::string caller = AllocRRegister_adsp(1);
    code += caller + " = I0  ;\n";
    code += "DM( 0 , " + block + ") = " + caller + " ;\n";
    FreeRegister_adsp(caller);
    code += "I0 = " + block + " ;\n";
    if (!call.empty()) {
        code += call;
    } else {
        code += "DM( 1 , " + block + ") = PC ;\n";
        code += "JUMP (PC , " + label + " ) ;\n";
    }
}

void LeaveLibraryFrame_adsp(std::string& code, const LibraryFrame_adsp& frame) {
    --g_CallNestingDepth;
    std::string top = AllocRRegister_adsp(1);
    if (!frame.plainCall.empty()) {
        // no frame to release
    } else if (g_CallNestingDepth == 0) {
        // I0 still holds the frame's base, which was the top before the entry; writing it back to
        // DM(10) releases the words.
        if (frame.advance) {
            code += top + " = I0 ;\n";
            code += ProcessStructPointerLoad(frame);
            code += "DM( 10 , I0 ) = " + top + " ;\n";
        }
        code +=
            frame.spaced ? "I0 = DM( @IGN@LD@LOKALER_WRKSPC ) ;\n" : "I0 = DM( @IGN@LD@LOKALER_WRKSPC );\n";
    } else {
        std::string work = AllocRRegister_adsp(1);
        std::string outer = AllocRRegister_adsp(1);
        // Read first, because I0 is pointed elsewhere below.
        code += outer + " = DM( 0 , I0 );\n";
        if (frame.advance) {
            code += top + " = I0 ;\n";
            code += "I0 = @IGN@LD@@PROCESSSTRUKTGL;\n";
            code += work + " = DM( M5 , I0 );\n";
            code += "I0 = " + work + " ;\n";
            code += "DM( 10 , I0 ) = " + top + " ;\n";
        }
        code += "I0 = " + outer + " ;\n";
        FreeRegister_adsp(work);
        FreeRegister_adsp(outer);
    }
    FreeRegister_adsp(top);
}
