/*
 * Defines the core's one state object and binds the global g_ names to its members, so code that
 * uses such a name works on g_CoreBuildState directly. StartCoreBuildState copies priority and
 * language in from a build's context, and ResetCoreState puts the defaults back. The reset assigns
 * into the same object, which is why the references stay valid from one build to the next.
 */
#include "compiler_state.h"

#include "build_settings.h"
#include "control_flow.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "text_utils.h"

CoreBuildState g_CoreBuildState;
StringArray& g_SourceLines = g_CoreBuildState.sourceLines;
IntArray& g_LineNumbers = g_CoreBuildState.lineNumbers;
IntArray& g_LineFileIndex = g_CoreBuildState.lineFileIndex;
StringArray& g_SourceFileNames = g_CoreBuildState.sourceFileNames;
std::string& g_CurrentLineText = g_CoreBuildState.currentLineText;
int& g_CurrentLineNumber = g_CoreBuildState.currentLineNumber;
std::string& g_CurrentFileName = g_CoreBuildState.currentFileName;
int& g_NeedsFullPreprocessing = g_CoreBuildState.needsFullPreprocessing;
StringMap& g_CDefines = g_CoreBuildState.cDefines;
TracedDefinitions& g_TracedDefinitions = g_CoreBuildState.tracedDefinitions;
StringArray& g_StringLiteralTable = g_CoreBuildState.stringLiteralTable;
RoutineTables& g_SubTables = g_CoreBuildState.subTables;
RoutineTables& g_FunctionTables = g_CoreBuildState.functionTables;
RoutineTables& g_SavedSubTables = g_CoreBuildState.savedSubTables;
RoutineTables& g_SavedFunctionTables = g_CoreBuildState.savedFunctionTables;
// Refers into g_SubTables, so assigning or emptying that table changes this list too.
StringArray& g_SubNames = g_CoreBuildState.subTables.names;
StringArray& g_FunctionNames = g_CoreBuildState.functionTables.names;
StringMap& g_FunctionTempCounters = g_CoreBuildState.functionTempCounters;
StringMap& g_FunctionResultTypes = g_CoreBuildState.functionResultTypes;
int& g_DeclarationInsertLine = g_CoreBuildState.declarationInsertLine;
int& g_LibraryRoutineMode = g_CoreBuildState.libraryRoutineMode;
int& g_InternalLabelCounter = g_CoreBuildState.internalLabelCounter;
int& g_TempIntCounter = g_CoreBuildState.tempIntCounter;
int& g_TempLongCounter = g_CoreBuildState.tempLongCounter;
int& g_TempDouCounter = g_CoreBuildState.tempDouCounter;
int& g_TempVergCounter = g_CoreBuildState.tempVergCounter;
int& g_TempIndexCounter = g_CoreBuildState.tempIndexCounter;
std::vector<std::unique_ptr<CForNext>>& g_ForNextStack = g_CoreBuildState.forNextStack;
std::deque<std::unique_ptr<CSelectCase>>& g_SelectCaseStack = g_CoreBuildState.selectCaseStack;
std::vector<std::string>& g_IfLabelStack = g_CoreBuildState.ifLabelStack;
std::vector<std::string>& g_DoLabelStack = g_CoreBuildState.doLabelStack;
std::vector<std::unique_ptr<CCallauswerten>>& g_RuntimeCallFixups = g_CoreBuildState.runtimeCallFixups;
int& g_HighPriorityProcess = g_CoreBuildState.highPriorityProcess;

bool BuildInEnglish() {
    return g_CoreBuildState.languageEnglish != 0;
}

// The request keeps its defaults, so highPriority and optimize read 0 here whatever the running
// build uses.
BuildContext ReportingContext(CDiagnostics* diagnostics, int languageEnglish) {
    BuildContext context;
    context.diagnostics = diagnostics;
    context.languageEnglish = languageEnglish;
    return context;
}

// Belongs after a reset, not before it: ResetCoreState would set the priority back to 0 and the
// language to English.
void StartCoreBuildState(const BuildContext& context) {
    g_CoreBuildState.highPriorityProcess = context.request.highPriority;
    g_CoreBuildState.languageEnglish = context.languageEnglish;
}

// Unlike ResetCoreState it does not assign the whole struct: routine tables, label counters and
// open-block stacks are not among what is set here.
void ResetPreprocessorTables() {
    ClearLineTables();
    g_NeedsFullPreprocessing = 0;
    g_StringLiteralTable.clear();
    g_CDefines.clear();
    g_FunctionTempCounters.clear();
    g_FunctionResultTypes.clear();
    g_DeclarationInsertLine = -1;
}

void ResetCoreState() {
    // The assignment destroys the objects the stacks own, so no pointer to a CForNext, CSelectCase
    // or CCallauswerten may be kept across it.
    g_CoreBuildState = CoreBuildState{};
}
