// Build-time helper for the traditional-script translation map. The map is
// derived from the simplified source texts by OpenCC, which converts whole
// files; this tool prepares its input and turns its output back into a map:
//
//   translation_generator sources <en_US.json> <zh_CN.json> <sources.json>
//     writes the texts to convert, one per key of the base map: the zh_CN
//     translation where there is one (second keys such as "笔1" and named
//     keys), else the source text itself; then the words kept as written.
//   translation_generator merge <en_US.json> <converted.json> <overrides.json> <zh_TW.json>
//     pairs each key of the base map with its converted text, puts the kept
//     words back, and lets the hand-written entries win.
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using Json = nlohmann::ordered_json;

// The product word is a name, not a text: character conversion would change it.
const std::vector<std::string> keptWords = {"栗朵"};

Json readJson(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return Json::parse(file);
}

void writeJson(const std::string &path, const Json &json)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    // One element per line, characters as they are: OpenCC converts text,
    // never \u escapes.
    file << json.dump(1, ' ', false) << '\n';
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    if (from.empty() || from == to)
        return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void writeSources(const std::string &basePath, const std::string &simplifiedPath, const std::string &outPath)
{
    const Json base = readJson(basePath);
    const Json simplified = readJson(simplifiedPath);
    Json sources = Json::array();
    for (const auto &entry : base.items()) {
        const auto found = simplified.find(entry.key());
        sources.push_back(found != simplified.end() ? found->get<std::string>() : entry.key());
    }
    for (const std::string &word : keptWords)
        sources.push_back(word);
    writeJson(outPath, sources);
}

void writeMerged(const std::string &basePath, const std::string &convertedPath, const std::string &overridesPath,
                 const std::string &outPath)
{
    const Json base = readJson(basePath);
    const Json converted = readJson(convertedPath);
    const Json overrides = readJson(overridesPath);
    if (!converted.is_array() || converted.size() != base.size() + keptWords.size())
        throw std::runtime_error("converted texts do not match the base map");

    std::vector<std::pair<std::string, std::string>> restorations;
    for (std::size_t index = 0; index < keptWords.size(); ++index)
        restorations.emplace_back(converted[base.size() + index].get<std::string>(), keptWords[index]);

    Json traditional = Json::object();
    std::size_t index = 0;
    for (const auto &entry : base.items()) {
        std::string text = converted[index++].get<std::string>();
        for (const auto &[convertedWord, word] : restorations)
            replaceAll(text, convertedWord, word);
        traditional[entry.key()] = text;
    }
    for (const auto &entry : overrides.items())
        traditional[entry.key()] = entry.value();
    writeJson(outPath, traditional);
}
} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "sources") {
            writeSources(args[1], args[2], args[3]);
            return 0;
        }
        if (args.size() == 5 && args[0] == "merge") {
            writeMerged(args[1], args[2], args[3], args[4]);
            return 0;
        }
        std::cerr << "usage: translation_generator sources <base> <simplified> <out>\n"
                     "       translation_generator merge <base> <converted> <overrides> <out>\n";
    } catch (const std::exception &error) {
        std::cerr << "translation_generator: " << error.what() << '\n';
    }
    return 1;
}
