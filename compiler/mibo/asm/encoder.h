// Mibo instruction encoders: one prototype per mnemonic, made from one row of
// the encoder table. The row's class name stays the factory key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSource_Btocken_mibo;

constexpr uint32_t kImmediateBit_mibo = 0x100000;
constexpr uint32_t kCritBit_mibo = 0x400000;
constexpr uint32_t kRelativeBit_mibo = 0x10000000;

enum class ConstantRule_mibo { No, Accepted, Needed };
enum class EncoderFamily_mibo { Plain, Shift, Ldc, Jump, AltWait };

struct EncoderRow_mibo {
    const char* className;
    std::vector<const char*> keys; // registered mnemonics; none for a class no line reaches
    uint32_t opcodeWord;
    ConstantRule_mibo constant;
    EncoderFamily_mibo family;
    bool nopBeforeLdie;
    bool absoluteForbidden; // jumps: "(ABS)" is error 1
    // The mnemonic whose stack properties (modes, results, operands) apply.
    const char* propertiesOf;
};

// Every class in registration order.
const std::vector<EncoderRow_mibo>& EncoderRows_mibo();

class CMIBOBtocken {
public:
    explicit CMIBOBtocken(const EncoderRow_mibo& row);
    virtual ~CMIBOBtocken() = default;

    // words: two words the caller zeroed; count 1, 2 (long form) or -1 (one
    // word whose target a fix-up fills in).
    virtual void Encode(const std::string& text, uint32_t* words, int* count, CSource_Btocken_mibo* previous);
    virtual int PatchImmediate(int value, uint32_t* word, int form);
    int NeedsLongForm(const std::string& text) const;
    virtual int IsLabelTarget(const std::string& text);
    std::string TargetLabelText(const std::string& text) const;
    int MaxShortImmediate() const { return 0x7FFF; }
    virtual int IsRelativeJump() const { return 0; }
    void ParseStackModeSuffix(const std::string& text);
    virtual int ParseOperands(const std::string& text, int* wordCount, int* high);
    int HasHighSuffix(const std::string& text) const;

    const EncoderRow_mibo& Row() const { return *m_Row; }

    int hasImmediate = 0;
    int isHigh = 0;
    int32_t immediateValue = 0;
    uint32_t defaultModePlain = 0;
    uint32_t defaultModeImmediate = 0;
    uint32_t stackMode = 0;
    uint32_t opcodeWord = 0;
    int acceptsConstant = 0;
    int needsConstant = 0;
    int pushesResult = 0;
    int secondResult = 0;
    int computedResult = 0;
    int operandCount = 0;
    int nopBeforeLdie = 0;

private:
    const EncoderRow_mibo* m_Row;
};

// The prototype of a class of the table, by class name; nullptr when unknown.
std::unique_ptr<CMIBOBtocken> MakeEncoder_mibo(const std::string& className);

// Text after the mnemonic up to the first "(", trimmed ("" when none).
std::string OperandText_mibo(const std::string& line);
// Hexadecimal digits, a leading "-" negates. More than 8 significant digits
// would wrap: error 6.
int32_t ParseSignedConstant_mibo(std::string_view text);
// The mode field value (mode << 16) of a stack-mode option, -1 for another text.
int StackModeField_mibo(std::string_view option);
