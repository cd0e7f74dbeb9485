// Generated Orvel processes for the build benchmarks: straight code, chains of
// IF blocks, deeply nested IF blocks, towers of IF blocks with constant
// conditions, sums into four variables and deeply nested sums, with the
// options header in front. Without floats a process builds for the Mibo too.
#pragma once

#include <algorithm>
#include <string>

namespace bench {

enum class Shape { Straight, IfChain, NestedIf, Mixed, ConstTower, Sums, DeepSums };

inline const char* ShapeName(Shape shape) {
    switch (shape) {
    case Shape::Straight:
        return "straight";
    case Shape::IfChain:
        return "ifchain";
    case Shape::NestedIf:
        return "nested";
    case Shape::Mixed:
        return "mixed";
    case Shape::ConstTower:
        return "consttower";
    case Shape::Sums:
        return "sums";
    case Shape::DeepSums:
        return "deepsums";
    }
    return "";
}

inline std::string OptionsHeader(int optLevel) {
    std::string h = "****************************************\n";
    h += "*\t Proze\xdfnummer = 1\n*\t Delay = 1000\n*\t Eventsource = 0\n*\t Number of Loops = 0\n";
    h += "*\t Priorit\xe4t = 0\n*\t Version = 1\n*\t FastStop = 0\n*\t OrvelVersion = 4000001\n";
    h += "*\t ATSRAM = 0\n*\t OPT_LEVEL = " + std::to_string(optLevel) + "\n*\t SAVECOMPIL = 0\n";
    h += "****************************************\n";
    return h;
}

// About `lines` program lines of the given shape. Nested IF blocks come in
// towers of at most `maxDepth` levels, nested sums have `maxDepth` levels.
// Without `floats` the float variable and its lines are left out.
inline std::string GenerateProcess(Shape shape, int lines, int optLevel, int maxDepth = 8000,
                                   bool floats = true) {
    std::string t = OptionsHeader(optLevel);
    t.reserve(static_cast<size_t>(lines) * (shape == Shape::DeepSums ? 8 * maxDepth : 24) + 1024);
    t += "DIM X AS INTEGER\nDIM Y AS INTEGER\nDIM Z AS INTEGER\nDIM W AS INTEGER\n";
    if (floats) t += "DIM F AS FLOAT\n";
    if (shape == Shape::Sums || shape == Shape::DeepSums)
        t += "DIM A AS INTEGER\nDIM B AS INTEGER\nDIM C AS INTEGER\nDIM D AS INTEGER\n";
    t += floats ? "INIT:\n  X = 0\n  Y = 1\n  F = 0.5\nEVENT:\n" : "INIT:\n  X = 0\n  Y = 1\nEVENT:\n";
    int n = 0;
    auto add = [&](const std::string& line) {
        t += line;
        t += '\n';
        ++n;
    };
    int i = 0;
    while (n < lines) {
        const std::string k = std::to_string(i % 97 + 1);
        switch (shape) {
        case Shape::Straight:
            add("  X = X + " + k);
            add("  Y = " + k);
            add("  Z = Y * 2 + X");
            add("  W = 3 + 4");
            add("  PAR_1 = Z");
            if (floats) add("  F = F * 2.5");
            break;
        case Shape::IfChain:
            add("  IF (X > " + k + ") THEN");
            add("    X = X - 1");
            add("  ELSE");
            add("    Y = Y + " + k);
            add("  ENDIF");
            add("  IF (3 > 2) THEN");
            add("    Z = Z + 1");
            add("  ENDIF");
            break;
        case Shape::Mixed: {
            // Constant conditions, taken and not, nested, with ELSE, labels
            // and loops inside: every shape the compare folding meets.
            const std::string j = std::to_string(i % 5);
            add("  IF (" + j + " > 2) THEN");
            add("    IF (1 = 1) THEN");
            add("      W = W + " + k);
            add("    ELSE");
            add("      W = W - 1");
            add("    ENDIF");
            add("  ELSE");
            add("    IF (X < " + k + ") THEN");
            add("      GOTO L" + std::to_string(i));
            add("    ENDIF");
            add("    X = X + 2");
            add("    LABEL L" + std::to_string(i));
            add("  ENDIF");
            add("  FOR Z = 1 TO 3");
            add("    IF (2 >= 3) THEN Y = Y + 1");
            add("    Y = Y * 2");
            add("  NEXT Z");
            add("  IF (4 <= " + j + ") THEN");
            add("    PAR_3 = 7 + 8");
            add("  ENDIF");
            break;
        }
        case Shape::ConstTower: {
            // Every condition is constant and true: the folds of the inner
            // blocks keep growing the body of the outer ones.
            const int depth = std::min(maxDepth, std::max(1, (lines - n) / 3));
            for (int d = 0; d < depth; ++d) {
                add("  IF (1 = 1) THEN");
                add("    X = X + " + std::to_string(d % 97));
            }
            for (int d = 0; d < depth; ++d)
                add("  ENDIF");
            break;
        }
        case Shape::Sums:
            // Each line loads, adds and stores: values the stack can keep.
            add("  " + std::string(1, "XYZW"[i % 4]) + " = " + std::string(1, "ABCD"[i % 4]) + " + " + k);
            break;
        case Shape::DeepSums: {
            std::string sum(static_cast<size_t>(std::max(1, maxDepth)), '(');
            sum += "A+B)";
            for (int d = 1; d < maxDepth; ++d)
                sum += "+B)";
            add("  X = " + sum + "*C");
            break;
        }
        case Shape::NestedIf: {
            const int depth = std::min(maxDepth, std::max(1, (lines - n) / 3));
            for (int d = 0; d < depth; ++d) {
                add("  IF (X > " + std::to_string(d % 97) + ") THEN");
                add("    X = X + 1");
            }
            for (int d = 0; d < depth; ++d)
                add("  ENDIF");
            break;
        }
        }
        ++i;
    }
    t += "FINISH:\n  PAR_2 = X\n";
    return t;
}

} // namespace bench
