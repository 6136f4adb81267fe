"""Edit a contact, then delete one with the question: No keeps it, Yes
removes it and says so."""

from harness import NO, OK, YES, check, keys, press

CONTACTS = [
    ("مريم کريمي", "دوستان", "09121234567", ""),
    ("رضا احمدي", "خانواده", "02188776655", ""),
]


def run(book):
    book.seed(CONTACTS)
    book.start()
    book.ready()

    book.click_contact("رضا احمدي")
    keys("ctrl+e")
    book.type_into(book.control("نام و نام خانوادگي", "text"), "رضا احمدي نيا")
    book.type_into(book.control("تلفن", "text"), "02100000000")
    press(book.control("ذخيره", "push button"))
    book.wait_list(["رضا احمدي نيا", "مريم کريمي"])
    check(book.query("select Field1 from tblPhones where Name = ?", "رضا احمدي نيا") == [("02100000000",)],
          "the edited phone was not stored")

    book.click_contact("مريم کريمي")
    keys("Delete")
    book.answer("تاييد عمليات...", NO, expect="آيا از حذف اين تماس مطمئن هستيد؟")
    book.wait_list(["رضا احمدي نيا", "مريم کريمي"])

    book.click_contact("مريم کريمي")
    keys("Delete")
    book.answer("تاييد عمليات...", YES)
    book.answer("موفقيت عمليات...", OK, expect="اطلاعات تماس با موفقيت حذف شد.")
    book.wait_list(["رضا احمدي نيا"])
    check(book.query("select count(*) from tblPhones") == [(1,)], "the contact was not deleted")
