// The shell's own components as this shell implements them: native boxes
// and pickers (dialog), opening addresses (shell), retitling a window and
// the application's identity. Boxes answer from their response callbacks,
// never from a nested main loop.
#include <filesystem>
#include <optional>
#include <vector>

#include "commands/answer_json.hpp"
#include "commands/arguments.hpp"
#include "platform/paths.hpp"
#include "shell/app_origin.hpp"
#include "shell/component_args.hpp"
#include "shell_gtk/gtk_app.hpp"

namespace vantrel::shell::gtk {

namespace {

std::string path_text(const char* native) {
    // A null name gives empty text; any other name is converted to UTF-8 by the platform helper,
    // which may lose characters that cannot be converted.
    return native == nullptr ? std::string() : platform::path_to_utf8_lossy(std::filesystem::path(native));
}

// Holds a reply until the box that answers it goes away: a box destroyed
// without a response still answers, through the reply's own guard.
struct PendingBox {
    // One holder per message box. The box's response sends through it, and forget_box frees it
    // when the response handler is disconnected.
    ReplyHandle reply;
};

void forget_box(gpointer data, GClosure*) { delete static_cast<PendingBox*>(data); }

enum class BoxKind { message, confirm, ask };

void box_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* box = static_cast<PendingBox*>(data);
    // The kind is read from the object data that message_box stored, because box_response serves
    // all three kinds of box.
    BoxKind kind = static_cast<BoxKind>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), "vantrel-kind")));
    switch (kind) {
        case BoxKind::message:
            box->reply->send(Answer::success("null"));
            break;
        case BoxKind::confirm:
            // Only OK confirms; Cancel, Escape, closing the box or any other response answers
            // false.
            box->reply->send(Answer::success(response == GTK_RESPONSE_OK ? "true" : "false"));
            break;
        case BoxKind::ask:
            box->reply->send(Answer::success(response == GTK_RESPONSE_YES ? "true" : "false"));
            break;
    }
    // Destroying the box after it answers also disconnects the handler, and so frees the
    // PendingBox.
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// What a picker may answer: for opening, only folders or files that exist
// (GTK's completion can turn a typed path into one that does not, which the
// page would then create). The first path that fails, with the reason.
std::optional<std::string> missing_choice(const std::vector<std::string>& paths, bool directory, bool save) {
    // Save choices are never checked, since the file being saved need not exist yet.
    if (save) return std::nullopt;
    for (const std::string& path : paths) {
        std::filesystem::path native = platform::path_from_utf8(path);
        std::error_code ignored;
        // Folders use the platform check, and files must be regular files. A failed status check
        // counts as missing, because the error is ignored.
        bool found =
            directory ? platform::is_existing_directory(native) : std::filesystem::is_regular_file(native, ignored);
        // For example, "/tmp/new" typed into a folder picker gives "Folder not found: /tmp/new".
        if (!found) return (directory ? "Folder not found: " : "File not found: ") + path;
    }
    return std::nullopt;
}

// The answer of the choose button when opening. GTK's own accept answer
// would first let the dialog act on a typed path: in a folder picker it
// creates a folder that does not exist.
constexpr gint kChosen = 1;

struct PendingChooser {
    ReplyHandle reply;
    // These copy the request's modes so that chooser_response checks and shapes the answer the
    // same way; multiple is already false when saving.
    bool multiple = false;
    bool directory = false;
    bool save = false;
};

void forget_chooser(gpointer data, GClosure*) { delete static_cast<PendingChooser*>(data); }

void chooser_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* box = static_cast<PendingChooser*>(data);
    // Cancel, closing the picker or any response other than the two choose answers gives null.
    if (response != kChosen && response != GTK_RESPONSE_ACCEPT) {
        box->reply->send(Answer::success("null"));
        gtk_widget_destroy(GTK_WIDGET(dialog));
        return;
    }
    std::vector<std::string> paths;
    // Each name in the list is newly allocated, so the loop frees every name and then the list
    // itself.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f != nullptr; f = f->next) {
        paths.push_back(path_text(static_cast<const char*>(f->data)));
        g_free(f->data);
    }
    g_slist_free(files);
    if (auto missing = missing_choice(paths, box->directory, box->save)) {
        // The picker stays open for another choice.
        GtkWidget* note = gtk_message_dialog_new(GTK_WINDOW(dialog),
                                                 GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                 GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", missing->c_str());
        // The note takes the picker's title, and its response only destroys the note, so the call
        // is still unanswered.
        gtk_window_set_title(GTK_WINDOW(note), gtk_window_get_title(GTK_WINDOW(dialog)));
        g_signal_connect(note, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
        gtk_widget_show(note);
        return;
    }
    // A multiple selection answers a JSON array. A single selection answers its first path as a
    // JSON string, or null when nothing was chosen.
    if (box->multiple) {
        box->reply->send(Answer::success(answer_json(paths)));
    } else {
        box->reply->send(Answer::success(paths.empty() ? "null" : answer_json(paths.front())));
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

class Components final : public ComponentCommands {
public:
    explicit Components(GtkShellApp& app) : app_(app) {}

    bool run(std::string_view component, std::string_view command, const CallArgs& args, ReplyHandle reply) override {
        // Dialog and shell commands run only when those components were registered; window and app
        // commands always run. Returning false leaves the call untaken.
        if (component == "dialog" && app_.has_component("dialog")) return dialog(command, args, reply);
        if (component == "shell" && app_.has_component("shell")) return opener(command, args, reply);
        if (component == "window") return window(command, args, reply);
        if (component == "app") return identity(command, reply);
        return false;
    }

private:
    GtkWindow* parent() {
        // Boxes and pickers are parented to the window labelled "main", or to no window when there
        // is none.
        MainWindow* main = app_.main_window("main");
        return main == nullptr ? nullptr : main->window();
    }

    // The name the user knows the application by: the main window's own
    // title, as the manifest gives it.
    std::string application_name() {
        MainWindow* main = app_.main_window("main");
        return main != nullptr ? main->initial_title() : app_.context().config.identity.product_name;
    }

    bool dialog(std::string_view command, const CallArgs& args, const ReplyHandle& reply) {
        if (command == "message") return message_box(command, args, reply, BoxKind::message);
        if (command == "confirm") return message_box(command, args, reply, BoxKind::confirm);
        if (command == "ask") return message_box(command, args, reply, BoxKind::ask);
        if (command == "open") return file_chooser(command, args, reply, false);
        if (command == "save") return file_chooser(command, args, reply, true);
        return false;
    }

    bool message_box(std::string_view command, const CallArgs& args, const ReplyHandle& reply, BoxKind kind) {
        // Arguments that cannot be read answer the call with the reason, and the call still counts
        // as taken.
        auto parsed = read_message_box_args(command, args);
        if (!parsed) {
            reply->send(Answer::failure(parsed.error()));
            return true;
        }
        GtkMessageType type = kind == BoxKind::message ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION;
        GtkButtonsType buttons = kind == BoxKind::message   ? GTK_BUTTONS_OK
                                 : kind == BoxKind::confirm ? GTK_BUTTONS_OK_CANCEL
                                                            : GTK_BUTTONS_YES_NO;
        // The text goes in as an argument of "%s", never as a format.
        GtkWidget* dialog =
            gtk_message_dialog_new(parent(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                   buttons, "%s", parsed->message.c_str());
        // The page's title is used when it gives one; otherwise the application name.
        gtk_window_set_title(GTK_WINDOW(dialog), parsed->title.value_or(application_name()).c_str());
        // These default responses make Enter confirm or answer yes.
        if (kind == BoxKind::confirm) gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        if (kind == BoxKind::ask) gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
        // The kind is stored on the dialog because box_response is shared by all three kinds.
        g_object_set_data(G_OBJECT(dialog), "vantrel-kind", GINT_TO_POINTER(static_cast<int>(kind)));
        g_signal_connect_data(dialog, "response", G_CALLBACK(box_response), new PendingBox{reply}, forget_box,
                              GConnectFlags(0));
        // The box is shown without waiting: the method returns true at once, and box_response
        // sends the reply later.
        gtk_widget_show(dialog);
        return true;
    }

    bool file_chooser(std::string_view command, const CallArgs& args, const ReplyHandle& reply, bool save) {
        auto options = read_file_dialog_options(command, args);
        if (!options) {
            reply->send(Answer::failure(options.error()));
            return true;
        }
        GtkFileChooserAction action = save                 ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                           : GTK_FILE_CHOOSER_ACTION_OPEN;
        const char* accept = save ? "_Save" : options->directory ? "_Select" : "_Open";
        // When the page gives no title, the default title follows the mode: save, folder or file.
        const std::string title = options->title.value_or(save                 ? "Save file"
                                                          : options->directory ? "Select folder"
                                                                               : "Select file");
        // A dialog of our own rather than the native one: only it can stay
        // open when the choice is refused.
        const gint choose = save ? GTK_RESPONSE_ACCEPT : kChosen;  // saving keeps GTK's overwrite question
        GtkWidget* chooser = gtk_file_chooser_dialog_new(title.c_str(), parent(), action, "_Cancel",
                                                         GTK_RESPONSE_CANCEL, accept, choose, nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(chooser), choose);
        gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(chooser), TRUE);
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        // Multiple selection is offered only when opening.
        gtk_file_chooser_set_select_multiple(files, options->multiple && !save);
        gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
        start_at(files, options->default_path, save);
        for (const FileFilter& f : options->filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, f.name.c_str());
            for (const std::string& ext : f.extensions)
                gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : ("*." + ext).c_str());
            gtk_file_chooser_add_filter(files, filter);
        }
        // The pending state repeats the picker's own settings, so chooser_response checks the same
        // modes the picker was opened in.
        g_signal_connect_data(chooser, "response", G_CALLBACK(chooser_response),
                              new PendingChooser{reply, options->multiple && !save, options->directory, save},
                              forget_chooser, GConnectFlags(0));
        gtk_widget_show(chooser);
        return true;
    }

    // A picker opens where the page asks (an absolute path: a folder, or a
    // file that it then selects), else in the home folder, never in GTK's
    // "Recent" view, where a typed path leads nowhere.
    static void start_at(GtkFileChooser* files, const std::optional<std::string>& wanted, bool save) {
        // An empty or relative path falls through to the home folder.
        std::filesystem::path start = wanted ? platform::path_from_utf8(*wanted) : std::filesystem::path();
        std::error_code ignored;
        // The checks run in order: an existing folder; an existing file to select when opening; an
        // existing parent with a new name when saving. Saving to "/home/u/notes.txt" when the file
        // is new opens /home/u with "notes.txt" filled in.
        if (start.is_absolute() && platform::is_existing_directory(start)) {
            gtk_file_chooser_set_current_folder(files, start.c_str());
        } else if (start.is_absolute() && !save && std::filesystem::is_regular_file(start, ignored)) {
            gtk_file_chooser_set_filename(files, start.c_str());
        } else if (start.is_absolute() && save && platform::is_existing_directory(start.parent_path())) {
            gtk_file_chooser_set_current_folder(files, start.parent_path().c_str());
            gtk_file_chooser_set_current_name(files, start.filename().c_str());
        } else {
            gtk_file_chooser_set_current_folder(files, g_get_home_dir());
            // A relative save path keeps only its file name; for example, "out/report.pdf"
            // suggests "report.pdf" in the home folder.
            if (save && !start.empty()) gtk_file_chooser_set_current_name(files, start.filename().c_str());
        }
    }

    bool opener(std::string_view command, const CallArgs& args, const ReplyHandle& reply) {
        // The shell component offers only open; any other command is left untaken.
        if (command != "open") return false;
        auto path = read_string_arg(command, "path", args);
        if (!path) {
            reply->send(Answer::failure(path.error()));
            return true;
        }
        // Only web, mail and telephone addresses: never a file or a program.
        if (!external_open_allowed(*path)) {
            reply->send(Answer::failure("Refusing to open " + *path +
                                        ": only http, https, mailto and tel addresses are opened"));
            return true;
        }
        GError* error = nullptr;
        // The address goes to the system's default handler; a failure answers with the GError
        // message when there is one.
        if (!g_app_info_launch_default_for_uri(path->c_str(), nullptr, &error)) {
            reply->send(Answer::failure(error != nullptr ? error->message : "cannot open " + *path));
            if (error != nullptr) g_error_free(error);
            return true;
        }
        reply->send(Answer::success("null"));
        return true;
    }

    bool window(std::string_view command, const CallArgs& args, const ReplyHandle& reply) {
        // Only set_title is offered. The label chooses the window, which need not be the window
        // that sent the call.
        if (command != "set_title") return false;
        auto label = read_string_arg(command, "label", args);
        if (!label) {
            reply->send(Answer::failure(label.error()));
            return true;
        }
        auto value = read_string_arg(command, "value", args);
        if (!value) {
            reply->send(Answer::failure(value.error()));
            return true;
        }
        MainWindow* target = app_.main_window(*label);
        if (target == nullptr) {
            reply->send(Answer::failure("Window " + *label + " not found"));
            return true;
        }
        // This title lasts until the window's next page commits, when page_loading restores the
        // initial title.
        gtk_window_set_title(target->window(), value->c_str());
        reply->send(Answer::success("null"));
        return true;
    }

    bool identity(std::string_view command, const ReplyHandle& reply) {
        const Identity& id = app_.context().config.identity;
        // The name comes from the package info, not from the identity's product name; the version
        // and identifier come from the identity.
        if (command == "name") return send(reply, app_.context().package_info.name);
        if (command == "version") return send(reply, id.version);
        if (command == "identifier") return send(reply, id.identifier);
        return false;
    }

    // Each value is sent as a JSON string, and the call always counts as taken.
    static bool send(const ReplyHandle& reply, const std::string& text) {
        reply->send(Answer::success(answer_json(text)));
        return true;
    }

    GtkShellApp& app_;
};

}  // namespace

std::unique_ptr<ComponentCommands> make_component_commands(GtkShellApp& app) {
    // The components keep a reference to the app, which owns them through its component commands.
    return std::make_unique<Components>(app);
}

}  // namespace vantrel::shell::gtk
