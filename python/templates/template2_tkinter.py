#Description: A small tkinter GUI with three buttons (TripleButton)
"""Three buttons, each bound to a function of its own, and a label that shows
what happened. Replace the bodies of first(), second() and third()."""
import tkinter as tk


def first(show):
    show("First pressed")


def second(show):
    show("Second pressed")


def third(show):
    show("Third pressed")


def main():
    root = tk.Tk()
    root.title("TripleButton")
    message = tk.StringVar(value="Press a button")
    tk.Label(root, textvariable=message, width=40, pady=10).pack()
    row = tk.Frame(root, pady=8)
    row.pack()
    for label, action in (("First", first), ("Second", second), ("Third", third)):
        tk.Button(row, text=label, width=10, command=lambda a=action: a(message.set)).pack(side=tk.LEFT, padx=4)
    root.bind("<Escape>", lambda event: root.destroy())
    root.mainloop()


if __name__ == "__main__":
    main()
