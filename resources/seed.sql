-- Everyday categories and the titles of the twenty fields, the first five
-- shown in the contact editor, all aligned right.

INSERT INTO tblCategory (CatName) VALUES ('خانواده'), ('دوستان'), ('همکاران'), ('خدمات');

INSERT INTO tblFieldName VALUES (
    'تلفن', 1, TRUE,
    'موبايل', 1, TRUE,
    'آدرس', 1, TRUE,
    'ايميل', 1, TRUE,
    'فکس', 1, TRUE,
    'تلفن محل کار', 1, FALSE,
    'تلفن منزل', 1, FALSE,
    'موبايل دوم', 1, FALSE,
    'ايميل دوم', 1, FALSE,
    'آدرس محل کار', 1, FALSE,
    'کد پستي', 1, FALSE,
    'وب سايت', 1, FALSE,
    'شرکت', 1, FALSE,
    'سمت', 1, FALSE,
    'شهر', 1, FALSE,
    'کشور', 1, FALSE,
    'تاريخ تولد', 1, FALSE,
    'فکس محل کار', 1, FALSE,
    'شماره حساب', 1, FALSE,
    'ساير', 1, FALSE
);
