# The JNI bridge tested from a real JVM: a Java stand-in for the host activity, compiled with
# javac at build time under the activity's configured name, loads the library and calls it.
if(TARGET crustaroo_jni AND TARGET crustaroo_jni_test)
  find_package(Java COMPONENTS Development)
  if(Java_JAVAC_EXECUTABLE AND Java_JAVA_EXECUTABLE)
    set(jni_test_dir ${CMAKE_CURRENT_BINARY_DIR}/jni)
    string(REGEX MATCH "[^.]+$" JAVA_SIMPLE_NAME "${CRUSTAROO_ANDROID_ACTIVITY}")
    set(JAVA_CLASS "${CRUSTAROO_ANDROID_ACTIVITY}")
    string(REGEX REPLACE "\\.?[^.]+$" "" java_package "${CRUSTAROO_ANDROID_ACTIVITY}")
    if(java_package)
      set(JAVA_PACKAGE_LINE "package ${java_package};")
    else()
      set(JAVA_PACKAGE_LINE "")
    endif()
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/jni/HostActivity.java.in
                   ${jni_test_dir}/src/${JAVA_SIMPLE_NAME}.java @ONLY)
    string(REPLACE "." "/" java_class_file "${CRUSTAROO_ANDROID_ACTIVITY}")
    add_custom_command(
      OUTPUT ${jni_test_dir}/classes/${java_class_file}.class
      COMMAND ${Java_JAVAC_EXECUTABLE} -d ${jni_test_dir}/classes ${jni_test_dir}/src/${JAVA_SIMPLE_NAME}.java
      DEPENDS ${jni_test_dir}/src/${JAVA_SIMPLE_NAME}.java
      COMMENT "Compiling the JNI test host ${JAVA_CLASS}")
    add_custom_target(jni_test_host ALL DEPENDS ${jni_test_dir}/classes/${java_class_file}.class)
    add_dependencies(jni_test_host crustaroo_jni crustaroo_jni_test)

    set(jni_environment
      "CRUSTAROO_DATA_DIR=${jni_test_dir}/data"
      "CRUSTAROO_STORE_ADDRESS=https://store.example/apps/crustaroo"
      "CRUSTAROO_ANALYTICS_KEY=TESTKEY0123456789ABC"
      "EGL_PLATFORM=surfaceless")
    if(CRUSTAROO_SANITIZE)
      # The JVM is not built with the sanitizers: their runtime must come first, and the JVM's own
      # use of SIGSEGV and its never-freed memory are not ours to report.
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                      OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND jni_environment "LD_PRELOAD=${asan_runtime}"
           "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1")
    endif()
    file(MAKE_DIRECTORY ${jni_test_dir}/data)
    foreach(mode bridge rating)
      if(mode STREQUAL "bridge")
        set(library crustaroo_jni)
      else()
        set(library crustaroo_jni_test)
      endif()
      add_test(NAME jni.${mode}
               COMMAND ${Java_JAVA_EXECUTABLE} -Djava.library.path=$<TARGET_FILE_DIR:${library}>
                       -cp ${jni_test_dir}/classes ${JAVA_CLASS} ${library} ${mode})
      set_tests_properties(jni.${mode} PROPERTIES ENVIRONMENT "${jni_environment}"
                           FAIL_REGULAR_EXPRESSION "FAIL " RESOURCE_LOCK jni_test_data)
    endforeach()
  else()
    message(STATUS "No JDK found: the JNI bridge's JVM test is skipped")
  endif()
endif()
