#include "platform/process.hpp"

#include <windows.h>

#include <atomic>
#include <memory>

#include "platform/files.hpp"
#include "platform/win32/find_program.hpp"
#include "platform/win32/wide_text.hpp"
#include "platform/windows_quoting.hpp"
#include "support/utf8.hpp"

namespace vantrel::platform {
namespace {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset(HANDLE h = nullptr) {
        if (h_ != nullptr) CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

private:
    HANDLE h_ = nullptr;
};

// One end of a pipe for the parent to read with overlapped I/O, so that a
// single thread can read both streams and still keep a time bound. The
// write end is inheritable; the read end is not.
DWORD make_pipe(Handle& read_end, Handle& write_end) {
    static std::atomic<unsigned long long> counter{0};
    std::wstring name = L"\\\\.\\pipe\\vantrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(++counter) + L"-" + std::to_wstring(GetTickCount64());
    read_end.reset(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536, 65536, 0, nullptr));
    if (!read_end) return GetLastError();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    write_end.reset(
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!write_end) return GetLastError();
    return ERROR_SUCCESS;
}

struct Reader {
    HANDLE pipe = nullptr;
    Handle event;
    OVERLAPPED overlapped{};
    char buffer[8192];
    std::string bytes;
    bool pending = false;
    bool done = false;

    // Starts the next read; the event tells when it has completed.
    void start() {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event.get();
        if (ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped) || GetLastError() == ERROR_IO_PENDING) {
            pending = true;
        } else {
            done = true;  // broken pipe: the child closed its end
        }
    }

    void complete() {
        pending = false;
        DWORD n = 0;
        if (!GetOverlappedResult(pipe, &overlapped, &n, FALSE)) {
            done = true;
            return;
        }
        bytes.append(buffer, n);
        start();
    }

    // Cancels a read still under way and waits until the system is done with
    // the buffer.
    void cancel() {
        if (!pending) return;
        CancelIoEx(pipe, &overlapped);
        DWORD n = 0;
        GetOverlappedResult(pipe, &overlapped, &n, TRUE);
        pending = false;
    }
};

class AttributeList {
public:
    explicit AttributeList(DWORD count) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, count, 0, &size);
        storage_ = std::make_unique<char[]>(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
        if (!InitializeProcThreadAttributeList(list_, count, 0, &size)) list_ = nullptr;
    }
    ~AttributeList() {
        if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::unique_ptr<char[]> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

Result<ProcessOutcome> run_process(const ProcessRequest& request) {
    // The command line would end at the NUL byte, cutting the word short.
    if (has_nul_byte(request.program) || has_nul_byte(request.arguments)) return fail(std::string(kNulByteText));
    const ULONGLONG started = GetTickCount64();
    const bool bounded = request.time_limit.has_value();
    const ULONGLONG limit = bounded ? static_cast<ULONGLONG>(request.time_limit->count()) : 0;
    auto remaining = [&]() -> DWORD {
        if (!bounded) return INFINITE;
        ULONGLONG spent = GetTickCount64() - started;
        return spent >= limit ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(limit - spent, INFINITE - 1));
    };

    auto program = find_program(widen(request.program));
    if (!program) return fail(windows_error_text(ERROR_FILE_NOT_FOUND));

    std::vector<std::string> words{request.program};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::wstring command_line = widen(join_windows_command_line(words));

    Handle out_read, out_write, err_read, err_write;
    if (DWORD code = make_pipe(out_read, out_write)) return fail(windows_error_text(code));
    if (DWORD code = make_pipe(err_read, err_write)) return fail(windows_error_text(code));
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle empty_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!empty_input) return fail(windows_error_text(GetLastError()));

    // Only these three handles reach the child, so that a child started at
    // the same time by another thread never holds this one's pipes open.
    HANDLE inherited[3] = {empty_input.get(), out_write.get(), err_write.get()};
    AttributeList attributes(1);
    if (attributes.get() == nullptr ||
        !UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                   nullptr, nullptr))
        return fail(windows_error_text(GetLastError()));

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = empty_input.get();
    startup.StartupInfo.hStdOutput = out_write.get();
    startup.StartupInfo.hStdError = err_write.get();
    startup.lpAttributeList = attributes.get();

    // With a time limit the child runs in a job of its own, so that what it
    // starts ends with it when the limit is reached; it starts suspended
    // until it is in the job.
    Handle job(bounded ? CreateJobObjectW(nullptr, nullptr) : nullptr);
    const bool suspended = static_cast<bool>(job);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                            (suspended ? CREATE_SUSPENDED : 0),
                        nullptr, nullptr, &startup.StartupInfo, &info))
        return fail(windows_error_text(GetLastError()));
    Handle process(info.hProcess);
    Handle thread(info.hThread);
    // Where no job can hold it (a job of ours that allows none inside), the
    // child alone is ended at the limit.
    if (job && !AssignProcessToJobObject(job.get(), process.get())) job.reset();
    if (suspended) ResumeThread(thread.get());
    thread.reset();
    out_write.reset();
    err_write.reset();
    empty_input.reset();

    Reader readers[2];
    readers[0].pipe = out_read.get();
    readers[1].pipe = err_read.get();
    for (Reader& reader : readers) {
        reader.event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!reader.event) {
            DWORD code = GetLastError();
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), INFINITE);
            for (Reader& r : readers) r.cancel();
            return fail(windows_error_text(code));
        }
    }
    for (Reader& reader : readers) reader.start();

    bool timed_out = false;
    while (readers[0].pending || readers[1].pending) {
        HANDLE events[2];
        Reader* owners[2];
        DWORD count = 0;
        for (Reader& reader : readers) {
            if (!reader.pending) continue;
            events[count] = reader.event.get();
            owners[count++] = &reader;
        }
        DWORD waited = WaitForMultipleObjects(count, events, FALSE, remaining());
        if (waited == WAIT_TIMEOUT) {
            timed_out = true;
            break;
        }
        if (waited >= WAIT_OBJECT_0 + count) {
            timed_out = true;  // the wait itself failed: give up on the child
            break;
        }
        owners[waited - WAIT_OBJECT_0]->complete();
    }
    if (!timed_out && WaitForSingleObject(process.get(), remaining()) != WAIT_OBJECT_0) timed_out = true;

    ProcessOutcome outcome;
    if (timed_out) {
        if (job) TerminateJobObject(job.get(), 1);
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), INFINITE);
        for (Reader& reader : readers) reader.cancel();
    } else {
        DWORD code = 0;
        if (GetExitCodeProcess(process.get(), &code)) outcome.exit_code = static_cast<int>(code);
    }
    outcome.timed_out = timed_out;
    outcome.output = to_utf8_lossy(readers[0].bytes);
    outcome.error_output = to_utf8_lossy(readers[1].bytes);
    return outcome;
}

}  // namespace vantrel::platform
