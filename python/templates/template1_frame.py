#Description: A window with a frame: a title, a text area and a status line
"""A plain tkinter window to start from: a frame holding a text area with a
scroll bar, a menu with Open, Save and Quit, and a status line."""
import tkinter as tk
from tkinter import filedialog, messagebox


class MainFrame(tk.Frame):
    def __init__(self, master):
        super().__init__(master)
        self.master = master
        self.pack(fill=tk.BOTH, expand=True)
        self.text = tk.Text(self, wrap=tk.WORD, undo=True)
        scroll = tk.Scrollbar(self, command=self.text.yview)
        self.text.configure(yscrollcommand=scroll.set)
        scroll.pack(side=tk.RIGHT, fill=tk.Y)
        self.text.pack(side=tk.LEFT, fill=tk.BOTH, expand=True)
        self.status = tk.StringVar(value="Ready")
        tk.Label(master, textvariable=self.status, anchor=tk.W, relief=tk.SUNKEN).pack(side=tk.BOTTOM, fill=tk.X)
        self.make_menu()

    def make_menu(self):
        menu = tk.Menu(self.master)
        file_menu = tk.Menu(menu, tearoff=False)
        file_menu.add_command(label="Open...", command=self.open_file)
        file_menu.add_command(label="Save as...", command=self.save_file)
        file_menu.add_separator()
        file_menu.add_command(label="Quit", command=self.master.destroy)
        menu.add_cascade(label="File", menu=file_menu)
        self.master.config(menu=menu)

    def open_file(self):
        path = filedialog.askopenfilename()
        if not path:
            return
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                self.text.delete("1.0", tk.END)
                self.text.insert("1.0", f.read())
            self.status.set(path)
        except OSError as error:
            messagebox.showerror("Open", str(error))

    def save_file(self):
        path = filedialog.asksaveasfilename()
        if not path:
            return
        with open(path, "w", encoding="utf-8") as f:
            f.write(self.text.get("1.0", tk.END + "-1c"))
        self.status.set("Saved " + path)


def main():
    root = tk.Tk()
    root.title("Frame")
    root.geometry("640x420")
    MainFrame(root)
    root.mainloop()


if __name__ == "__main__":
    main()
