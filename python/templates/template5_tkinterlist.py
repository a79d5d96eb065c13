#Description: A tkinter list (ListClicker): add, remove and act on chosen items
"""A list box with an entry to add items, buttons to remove them, and a
double-click that runs act_on() for the chosen item."""
import tkinter as tk
from tkinter import messagebox


def act_on(item):
    """What a double-click does with an item; replace with your own."""
    messagebox.showinfo("ListClicker", f"You chose {item}")


class ListWindow:
    def __init__(self, root):
        root.title("ListClicker")
        self.entry = tk.Entry(root, width=40)
        self.entry.pack(padx=8, pady=(8, 4), fill=tk.X)
        self.entry.bind("<Return>", lambda event: self.add())
        frame = tk.Frame(root)
        frame.pack(padx=8, fill=tk.BOTH, expand=True)
        self.items = tk.Listbox(frame, height=12, selectmode=tk.EXTENDED)
        scroll = tk.Scrollbar(frame, command=self.items.yview)
        self.items.configure(yscrollcommand=scroll.set)
        scroll.pack(side=tk.RIGHT, fill=tk.Y)
        self.items.pack(side=tk.LEFT, fill=tk.BOTH, expand=True)
        self.items.bind("<Double-Button-1>", lambda event: self.act())
        buttons = tk.Frame(root)
        buttons.pack(pady=8)
        tk.Button(buttons, text="Add", width=10, command=self.add).pack(side=tk.LEFT, padx=4)
        tk.Button(buttons, text="Remove", width=10, command=self.remove).pack(side=tk.LEFT, padx=4)
        tk.Button(buttons, text="Clear", width=10, command=lambda: self.items.delete(0, tk.END)).pack(side=tk.LEFT)

    def add(self):
        text = self.entry.get().strip()
        if text:
            self.items.insert(tk.END, text)
            self.entry.delete(0, tk.END)

    def remove(self):
        for index in reversed(self.items.curselection()):
            self.items.delete(index)

    def act(self):
        chosen = self.items.curselection()
        if chosen:
            act_on(self.items.get(chosen[0]))


def main():
    root = tk.Tk()
    ListWindow(root)
    root.mainloop()


if __name__ == "__main__":
    main()
