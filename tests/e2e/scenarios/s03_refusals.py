"""The three refusals of the save: a name of spaces, the category "همه" for a
new contact, and a name that is already in the book. Nothing is stored."""

from harness import OK, check, keys, press

WARNING = "اخطار برنامه..."


def run(book):
    book.seed([("مريم کريمي", "دوستان", "09121234567", "")])
    book.start()
    book.ready()
    keys("ctrl+Insert")
    name = book.control("نام و نام خانوادگي", "text")
    save = book.control("ذخيره", "push button")

    book.type_into(name, "   ")
    press(save)
    book.answer(WARNING, OK, expect="براي ادامه فيلد نام را تکميل نماييد.")

    book.type_into(name, "سارا نوري")
    press(save)
    book.answer(WARNING, OK, expect="براي ادامه فيلد دسته بندي را به جز 'همه'، انتخاب نماييد.")

    book.choose_category("دوستان")
    book.type_into(name, "مريم کريمي")
    press(save)
    book.answer(WARNING, OK, expect="اين نام در ليست وجود دارد، براي ادامه يک نام ديگر انتخاب کنيد.")

    check(book.query("select Name from tblPhones") == [("مريم کريمي",)], "a refused contact was stored")
    keys("shift+Escape")
    book.wait_list(["مريم کريمي"])
