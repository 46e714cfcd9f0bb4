#include "writer/CompoundFile.h"

#include "platform/Strings.h"

#include <algorithm>
#include <cstdio>
#include <gsf/gsf.h>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace tabulex {

namespace {

void InitGsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

std::string TakeError(GError* error, const std::string& fallback) {
    std::string text = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return text;
}

GsfInput* In(void* p) {
    return static_cast<GsfInput*>(p);
}
GsfOutput* Out(void* p) {
    return static_cast<GsfOutput*>(p);
}

bool IsStorage(GsfInput* input) {
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

void CopyStream(GsfInput* input, GsfOutfile* parent, const char* name) {
    GsfOutput* output = gsf_outfile_new_child(parent, name, FALSE);
    if (!output)
        throw std::runtime_error(std::string("Cannot write the stream ") + name);
    gsf_input_seek(input, 0, G_SEEK_SET);
    bool copied = gsf_input_copy(input, output);
    bool closed = gsf_output_close(output);
    g_object_unref(output);
    if (!copied || !closed)
        throw std::runtime_error(std::string("Cannot copy the stream ") + name);
}

void CopyStorage(GsfInfile* from, GsfOutfile* to, const std::vector<std::string>* skip) {
    int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(from, i);
        if (!name)
            continue;
        if (skip && std::any_of(skip->begin(), skip->end(),
                                [&](const std::string& s) { return SameText(s, name); }))
            continue;
        GsfInput* child = gsf_infile_child_by_index(from, i);
        if (!child)
            throw std::runtime_error(std::string("Cannot read the entry ") + name);
        try {
            if (IsStorage(child)) {
                GsfOutput* folder = gsf_outfile_new_child(to, name, TRUE);
                if (!folder)
                    throw std::runtime_error(std::string("Cannot write the storage ") + name);
                guint8 id[16];
                if (GSF_IS_INFILE_MSOLE(child) &&
                    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), id))
                    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(folder), id);
                CopyStorage(GSF_INFILE(child), GSF_OUTFILE(folder), nullptr);
                gsf_output_close(folder);
                g_object_unref(folder);
            } else {
                CopyStream(child, to, name);
            }
        } catch (...) {
            g_object_unref(child);
            throw;
        }
        g_object_unref(child);
    }
}

} // namespace

TCompoundFileStream::TCompoundFileStream(void* input)
    : FInput(input), FSize(static_cast<std::uint64_t>(gsf_input_size(In(input)))) {}

TCompoundFileStream::~TCompoundFileStream() {
    g_object_unref(In(FInput));
}

void TCompoundFileStream::ReadAt(std::uint64_t offset, std::size_t length, char* out) {
    // gsf_input_seek answers TRUE on failure.
    if (offset + length > FSize ||
        gsf_input_seek(In(FInput), static_cast<gsf_off_t>(offset), G_SEEK_SET))
        throw std::runtime_error("The file is damaged: a stream is shorter than it says");
    if (length > 0 && !gsf_input_read(In(FInput), length, reinterpret_cast<guint8*>(out)))
        throw std::runtime_error("The file is damaged: a stream cannot be read");
}

TCompoundFileReader::TCompoundFileReader(const std::filesystem::path& path) {
    InitGsf();
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
    if (!input)
        throw std::runtime_error(TakeError(error, "cannot open the file"));
    GsfInfile* file = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!file)
        throw std::runtime_error(TakeError(error, "not a compound file"));
    FFile = file;
}

TCompoundFileReader::~TCompoundFileReader() {
    if (FFile)
        g_object_unref(FFile);
}

std::vector<std::string> TCompoundFileReader::RootNames() const {
    std::vector<std::string> names;
    GsfInfile* file = GSF_INFILE(FFile);
    int count = gsf_infile_num_children(file);
    for (int i = 0; i < count; ++i)
        if (const char* name = gsf_infile_name_by_index(file, i))
            names.emplace_back(name);
    return names;
}

std::unique_ptr<TCompoundFileStream> TCompoundFileReader::OpenStream(std::string_view name) {
    GsfInfile* file = GSF_INFILE(FFile);
    int count = gsf_infile_num_children(file);
    for (int i = 0; i < count; ++i) {
        const char* entry = gsf_infile_name_by_index(file, i);
        if (!entry || !SameText(entry, name))
            continue;
        GsfInput* child = gsf_infile_child_by_index(file, i);
        if (!child)
            return nullptr;
        if (IsStorage(child)) {
            g_object_unref(child);
            return nullptr;
        }
        return std::make_unique<TCompoundFileStream>(child);
    }
    return nullptr;
}

std::array<std::uint8_t, 16> TCompoundFileReader::RootClassId() const {
    std::array<std::uint8_t, 16> id{};
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(FFile), id.data());
    return id;
}

void TCompoundFileReader::CopyEntries(TCompoundFileWriter& writer,
                                      const std::vector<std::string>& skip) {
    CopyStorage(GSF_INFILE(FFile), GSF_OUTFILE(writer.Root()), &skip);
}

TCompoundFileWriter::TCompoundFileWriter(const std::filesystem::path& path) : FPath(path) {
    InitGsf();
    FILE* file = std::fopen(path.c_str(), "wb+");
    if (!file)
        throw std::runtime_error("Cannot create file \"" + path.string() + "\"");
    FFile = file;
    FSink = gsf_output_stdio_new_FILE(path.c_str(), file, TRUE);
    FRoot = gsf_outfile_msole_new(Out(FSink));
    if (!FSink || !FRoot)
        throw std::runtime_error("Cannot create file \"" + path.string() + "\"");
}

TCompoundFileWriter::~TCompoundFileWriter() {
    if (FStream)
        g_object_unref(FStream);
    if (FRoot)
        g_object_unref(FRoot);
    if (FSink)
        g_object_unref(FSink);
    if (FFile)
        std::fclose(static_cast<FILE*>(FFile));
    if (!FClosed) {
        std::error_code ec;
        std::filesystem::remove(FPath, ec);
    }
}

void TCompoundFileWriter::SetRootClassId(const std::array<std::uint8_t, 16>& id) {
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(FRoot), id.data());
}

void TCompoundFileWriter::BeginStream(std::string_view name) {
    if (FStream)
        throw std::logic_error("A compound file stream is still open");
    FStream = gsf_outfile_new_child(GSF_OUTFILE(FRoot), std::string(name).c_str(), FALSE);
    if (!FStream)
        throw std::runtime_error("Cannot write the stream " + std::string(name));
}

void TCompoundFileWriter::Write(std::string_view bytes) {
    if (!bytes.empty() && !gsf_output_write(Out(FStream), bytes.size(),
                                            reinterpret_cast<const guint8*>(bytes.data())))
        throw std::runtime_error("Cannot write file \"" + FPath.string() + "\"");
}

void TCompoundFileWriter::EndStream() {
    bool closed = gsf_output_close(Out(FStream));
    g_object_unref(FStream);
    FStream = nullptr;
    if (!closed)
        throw std::runtime_error("Cannot write file \"" + FPath.string() + "\"");
}

void TCompoundFileWriter::Close() {
    bool rootClosed = gsf_output_close(Out(FRoot));
    bool sinkClosed = gsf_output_is_closed(Out(FSink)) || gsf_output_close(Out(FSink));
    g_object_unref(FRoot);
    FRoot = nullptr;
    g_object_unref(FSink);
    FSink = nullptr;
    FILE* file = static_cast<FILE*>(FFile);
    FFile = nullptr;
    bool flushed = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    bool fileClosed = std::fclose(file) == 0;
    if (!rootClosed || !sinkClosed || !flushed || !fileClosed)
        throw std::runtime_error("Cannot write file \"" + FPath.string() + "\"");
    FClosed = true;
}

} // namespace tabulex
